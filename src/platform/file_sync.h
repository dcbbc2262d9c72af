#pragma once

#include <filesystem>

// Forces the written data of a file, or the entries of a folder, to the disk (fsync). The headless options file
// code receives this function as its FileSync hook; it lives here because it is the one operating-system call
// that the standard library does not offer. Returns false when the file cannot be opened or synced.
bool syncFileToDisk(const std::filesystem::path& path);
