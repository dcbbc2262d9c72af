#pragma once

#include <iostream>

// The game's one log convention: information goes to std::cout, warnings and errors to std::cerr. A message
// starts with "\n" and ends without a line break, so that the next message opens the next line; a continuation
// (" done.") carries no "\n". The window captures both streams while it loads (the log console), so write through
// these streams and nowhere else.
template <class... Parts>
void logInfo(const Parts&... parts) {
  (std::cout << ... << parts);
}

template <class... Parts>
void logError(const Parts&... parts) {
  (std::cerr << ... << parts);
}

// Ends the current line and flushes both streams (at shutdown and before an abort).
void logFlush();
