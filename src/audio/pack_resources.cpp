/*
 * Wraps a resource pack in two reading callbacks and hands the progress callback through
 * unchanged.
 */
#include "audio/pack_resources.h"

#include "res/file_list.h"
#include "res/resource_pack.h"

AudioResources packAudioResources(ResourcePack& pack, std::function<void()> showProgress) {
  AudioResources resources;
  // Both lambdas keep a reference to the pack, not a copy, hence the lifetime rule.
  resources.readEntry = [&pack](const std::string& name, std::vector<std::uint8_t>& bytes) {
    return pack.readEntry(name, bytes);
  };
  resources.readFileList = [&pack](const std::string& name, std::vector<std::string>& fileNames) {
    std::vector<std::string> descriptions;  // read and not used
    return readFileList(pack, descriptions, name, fileNames);
  };
  resources.showProgress = std::move(showProgress);
  return resources;
}
