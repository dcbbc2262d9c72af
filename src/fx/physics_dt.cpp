/*
 * Defines the one global step length, 0.02 seconds until changed.
 */
#include "fx/physics_dt.h"

float physics_dt = 0.02f;
