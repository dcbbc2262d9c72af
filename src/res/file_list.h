#pragma once

#include <string>
#include <vector>

class ResourcePack;

// Reads a list descriptor: root element "files" with "file" elements carrying "fname" and optionally "description".
// Appends every "fname" to fileNames and every present "description" to descriptions (the two line up only when
// every element has a description). True when the document parsed and held "files" with at least one "file".
bool readFileList(ResourcePack& pack, std::vector<std::string>& descriptions, const std::string& descriptorName,
                  std::vector<std::string>& fileNames);
bool readFileList(std::vector<std::string>& descriptions, const std::string& descriptorName,
                  std::vector<std::string>& fileNames);  // from the game's pack
