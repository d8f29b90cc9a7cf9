// The folder of kept games ($XDG_DATA_HOME/orvex): one file per game, written atomically, read back whole or
// set aside.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "records/KeptGame.h"

class GameFolder {
 public:
  // `say` gets each sentence for stderr; a failure to write is said once for the folder's life.
  GameFolder(std::string path, std::function<void(const std::string&)> say);
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;
  ~GameFolder();

  // $XDG_DATA_HOME/orvex, else ~/.local/share/orvex; empty when neither variable gives a folder.
  static std::string DefaultPath();

  const std::string& Path() const { return path_; }

  // A name no other game of this or another process takes: the UTC time, the process and a count.
  std::string NewName(const std::string& compactUtc);

  // Puts the text under the name: a new file written, synced and renamed over the name, then the folder
  // synced. False when it could not (the old file, if any, stays whole).
  bool Keep(const std::string& name, const std::string& text);

  struct Entry {
    std::string name;
    KeptGame game;
  };
  // Every whole kept game, oldest first; a damaged one is moved aside under a new name and said so, a
  // symbolic link is neither followed nor touched, and parts left by a killed writer are removed.
  std::vector<Entry> ReadAll();
  // The text of one kept game, by name in the folder; empty with `why` set when it cannot be read.
  std::string ReadText(const std::string& name, std::string& why);

  // Removes the games (as ReadAll gave them) older than the last `last`, but none named in `alsoKeep`.
  void Prune(const std::vector<Entry>& games, std::size_t last, const std::set<std::string>& alsoKeep);

 private:
  // Opens the folder, made first when `make` (to write); a missing folder to read is no fault.
  bool Open(bool make = true);
  void SayOnce(const std::string& sentence);

  std::string path_;
  std::function<void(const std::string&)> say_;
  int dir_ = -1;
  bool said_ = false;
  unsigned count_ = 0;
};
