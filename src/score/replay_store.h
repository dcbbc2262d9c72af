#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "s/save_file.h"
#include "score/score_record.h"

// The replays of the games a player played, kept as files beside the highscore table. A file is named after its
// row by the row's variant, end time and score (the "same entry" key without the name):
//   replay-S<style>-T<tile>-L<length>-H<height>-W<width>-D<lines><colours>-<YYYYMMDD>-<HHMM>-<score>.clrp
// Kept are the replays of the best kReplaysPerVariant rows of each variant and of the last kReplaysOfLastGames
// rows; the others, and files whose row is gone, are removed.
constexpr int kReplaysPerVariant = 20;
constexpr int kReplaysOfLastGames = 20;

std::string replayFileName(const SCORE& row);

class ReplayStore {
 public:
  ReplayStore(const std::filesystem::path& folder, SaveFileFn save);

  // Saves the replay of `row` (the row just added) through the safe save. An existing file of the same name (a
  // game of the same variant that ended in the same minute with the same score) is left as it is.
  bool keep(const SCORE& row, const std::string& bytes);
  // Removes the replay files of rows outside the cap and of rows that are gone. `rows` is the whole table in the
  // order the rows were added.
  void prune(const std::vector<SCORE>& rows) const;
  // The replay file of `row`, when there is one.
  std::optional<std::filesystem::path> fileOf(const SCORE& row) const;

 private:
  std::filesystem::path _folder;
  SaveFileFn _save;
};
