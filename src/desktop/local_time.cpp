/*
 * Breaks the system clock down into local calendar fields.
 */
#include "desktop/local_time.h"

#include <ctime>

LocalTime localTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
#if defined(_WIN32)
  localtime_s(&t, &now);
#else
  localtime_r(&now, &t);
#endif
  LocalTime l;
  l.minute = t.tm_min;
  l.hour = t.tm_hour;
  l.day = t.tm_mday;
  // tm counts months from 0 and years from 1900.
  l.month = t.tm_mon + 1;
  l.year = t.tm_year + 1900;
  return l;
}
