#pragma once

// Misuse of the shared containers is a programming error: it is reported with the check's text and the source
// name, then the process aborts. It is never used for bad input, which is reported and survived instead.
[[noreturn]] void programmingError(const char* text, const char* source);

#define CUBELUNE_CHECK(cond, text, source) \
  do {                                     \
    if (!(cond)) programmingError(text, source); \
  } while (0)
