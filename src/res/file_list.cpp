/*
 * Turns an XML list from a resource pack into file names and descriptions appended to the caller's
 * vectors.
 */
#include "res/file_list.h"

#include <tinyxml2.h>

#include "res/resource_pack.h"

// Every failure returns before either vector is touched. An element without "fname" still counts
// as found, so the result can be true with no name added.
bool readFileList(ResourcePack& pack, std::vector<std::string>& descriptions, const std::string& descriptorName,
                  std::vector<std::string>& fileNames) {
  tinyxml2::XMLDocument document;
  if (!pack.loadXmlEntry(document, descriptorName)) return false;
  const tinyxml2::XMLElement* files = document.FirstChildElement("files");
  if (!files) return false;
  const tinyxml2::XMLElement* file = files->FirstChildElement("file");
  if (!file) return false;
  for (; file; file = file->NextSiblingElement("file")) {
    if (const char* name = file->Attribute("fname")) fileNames.emplace_back(name);
    if (const char* description = file->Attribute("description")) descriptions.emplace_back(description);
  }
  return true;
}

bool readFileList(std::vector<std::string>& descriptions, const std::string& descriptorName,
                  std::vector<std::string>& fileNames) {
  return readFileList(gameResourcePack(), descriptions, descriptorName, fileNames);
}
