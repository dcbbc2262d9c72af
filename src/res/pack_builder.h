#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "res/pack_writer.h"

class ResourcePack;

// The pack's sources: every regular file under ROOT/data and ROOT/music, named by its path relative to ROOT in lower
// case, in case-insensitive name order. Hidden files and folders (a leading ".") are left out. Fails, with the
// reason in `error`, when a file cannot be read or two files would get the same name.
bool collectPackSources(const std::filesystem::path& root, std::vector<PackSource>& entries, std::string& error);

// The table `cubelune-pack --list` prints: a heading, one line per entry (name, offset, stored or bzip2, size,
// packed size) and the count. Entries whose header lies outside the file are named in `error` and left out.
std::string packListing(ResourcePack& pack, std::string& error);
