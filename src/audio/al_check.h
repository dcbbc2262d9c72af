#pragma once

// Reports a pending OpenAL error as one error-log line, `prefix` followed by the library's text, and clears it.
// Returns whether there was one.
bool reportAlError(const char* prefix);

// Clears a pending OpenAL error left by someone else, so the next check speaks only of what follows.
void clearAlError();
