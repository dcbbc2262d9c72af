#pragma once

#include "score/score_record.h"

// The calendar date and time of the local time zone now (the date of a new highscore).
LocalTime localTimeNow();
