/*
 * Flushes pending standard output first, then reports the failure and aborts.
 */
#include "s/programming_error.h"

#include <cstdlib>
#include <iostream>

void programmingError(const char* text, const char* source) {
  std::cout.flush();
  std::cerr << "\nAssertion failed: " << text << ", file " << source << std::endl;
  std::abort();
}
