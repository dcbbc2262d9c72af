/*
 * Pushes out text that the log streams still hold buffered.
 */
#include "s/log.h"

void logFlush() {
  std::cout.flush();
  std::cerr.flush();
}
