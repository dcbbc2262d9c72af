#include "score/replay_store.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <system_error>
#include <tuple>

#include "s/log.h"

namespace {
constexpr const char* kPrefix = "replay-";
constexpr const char* kSuffix = ".clrp";

auto variantKey(const SCORE& s) {
  return std::make_tuple(s.gameStyle, s.tileStyle, s.gameLength, s.heightIndex, s.widthIndex, s.delLines, s.delColors);
}
}  // namespace

std::string replayFileName(const SCORE& s) {
  char text[160];
  std::snprintf(text, sizeof text, "%sS%d-T%d-L%d-H%d-W%d-D%d%d-%04d%02d%02d-%02d%02d-%d%s", kPrefix, s.gameStyle,
                s.tileStyle, s.gameLength, s.heightIndex, s.widthIndex, s.delLines ? 1 : 0, s.delColors ? 1 : 0, s.year,
                s.month, s.day, s.hour, s.minute, s.score, kSuffix);
  return text;
}

ReplayStore::ReplayStore(const std::filesystem::path& folder, SaveFileFn save)
    : _folder(folder), _save(std::move(save)) {}

bool ReplayStore::keep(const SCORE& row, const std::string& bytes) {
  const std::filesystem::path path = _folder / replayFileName(row);
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    logError("\nreplay not kept: ", path.string(), " is already there");
    return false;
  }
  const SaveOutcome saved = _save ? _save(path, bytes) : SaveOutcome{};
  if (!saved.ok) {
    logError("\ncould not save the replay ", path.string(), ": ", saved.reason);
    return false;
  }
  logInfo("\nreplay saved to ", path.string());
  return true;
}

void ReplayStore::prune(const std::vector<SCORE>& rows) const {
  std::set<std::string> kept;
  // The last games.
  const std::size_t lastFrom = rows.size() > kReplaysOfLastGames ? rows.size() - kReplaysOfLastGames : 0;
  for (std::size_t i = lastFrom; i < rows.size(); ++i) kept.insert(replayFileName(rows[i]));
  // The best of each variant.
  std::map<decltype(variantKey(rows.front())), std::vector<const SCORE*>> variants;
  for (const SCORE& s : rows) variants[variantKey(s)].push_back(&s);
  for (auto& [key, list] : variants) {
    std::stable_sort(list.begin(), list.end(), [](const SCORE* a, const SCORE* b) { return a->score > b->score; });
    for (std::size_t i = 0; i < list.size() && i < kReplaysPerVariant; ++i) kept.insert(replayFileName(*list[i]));
  }
  std::error_code ec;
  for (std::filesystem::directory_iterator it(_folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kPrefix, 0) != 0 || name.size() < 6 || name.substr(name.size() - 5) != kSuffix) continue;
    if (kept.count(name) || !it->is_regular_file(ec)) continue;
    std::error_code removeError;
    if (std::filesystem::remove(it->path(), removeError))
      logInfo("\nreplay removed: ", name);
    else
      logError("\ncould not remove the replay ", name, ": ", removeError.message());
  }
}

std::optional<std::filesystem::path> ReplayStore::fileOf(const SCORE& row) const {
  const std::filesystem::path path = _folder / replayFileName(row);
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) return path;
  return std::nullopt;
}
