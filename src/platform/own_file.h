#pragma once

#include <string>

// The program's own file: the resource pack is appended to it and the options file lives beside it
// (own file + ".dat").

// The rule for Windows builds, from argv[0]: without arguments a warning and "cubelune.exe"; otherwise argv[0],
// with ".exe" appended unless its extension (the characters after the last dot, with no slash or backslash after
// that dot) is exactly "exe".
std::string ownFileNameFromArgv(int argc, const char* const* argv);

// The file the kernel started, when the platform can tell (Linux: /proc/self/exe, which is right even when
// argv[0] was a PATH lookup or a link); empty when it cannot.
std::string executablePathFromSystem();

// What the program uses: on Windows the argv[0] rule; elsewhere the started file itself, falling back to argv[0]
// as given (no ".exe" appended, which would lose the pack and the options beside a file without extension).
std::string ownFileName(int argc, const char* const* argv);
