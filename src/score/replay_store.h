#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "s/save_file.h"
#include "score/score_record.h"

// The replays of the games a player played, kept as files beside the highscore table. A file is named after its
// row by the row's variant, end time and score (the "same entry" key without the name):
//   replay-S<style>-T<tile>-L<length>-H<height>-W<width>-D<lines><colours>-<YYYYMMDD>-<HHMM>-<score>.clrp
// Kept are the replays of the best kReplaysPerVariant rows of each variant and of the last kReplaysOfLastGames
// rows. Only files the game named for a row of its own table are ever removed: a replay a friend sent, one the
// player renamed, and every other file in the folder stay.
constexpr int kReplaysPerVariant = 20;
constexpr int kReplaysOfLastGames = 20;

std::string replayFileName(const SCORE& row);
// Whether `name` has the form replayFileName gives (the start-up clean-up finds the replays' temporary files by it).
bool isReplayFileName(std::string_view name);

class ReplayStore {
 public:
  ReplayStore(const std::filesystem::path& folder, SaveFileFn save);

  // Saves the replay of `row` (the row just added) through the safe save. Anything already at that name (a game
  // of the same variant that ended in the same minute with the same score, a friend's file, a link) is left as it
  // is, and a link there is not followed. True when saved; when the save itself failed, `failure` says why.
  bool keep(const SCORE& row, const std::string& bytes, std::string* failure = nullptr);
  // Removes the replay files of the rows of `rows` that are outside the cap. `rows` is the whole table in the
  // order the rows were added.
  void prune(const std::vector<SCORE>& rows) const;
  // `row` was dropped from the table (`rows`: what is left): its replay goes too, when this store wrote it and no
  // row left is named by the same file.
  void dropped(const SCORE& row, const std::vector<SCORE>& rows);
  // The replay file of `row`, when there is one.
  std::optional<std::filesystem::path> fileOf(const SCORE& row) const;

 private:
  std::filesystem::path _folder;
  SaveFileFn _save;
  std::set<std::string> _written;  // the names this store saved
  void remove(const std::string& name) const;
};
