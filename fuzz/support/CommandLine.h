#pragma once

#include "support/FuzzFolder.h"

#include <string>
#include <string_view>
#include <vector>

namespace charcell::fuzz {

// A fuzzer's input read as a command line: the words, split at line feeds and
// each cut at its first NUL (argv holds no more), then the text for standard
// input, after the first record separator (0x1E). In both, "/" becomes "_"
// and ".." becomes "._": no path the code is given leads out of the working
// folder.
struct CommandLine {
  std::vector<std::string> words;
  std::string input;
};
CommandLine ReadCommandLine(std::string_view bytes);

// Whether any word is one of the given ones.
bool AnyWordOf(const std::vector<std::string>& words, std::initializer_list<std::string_view> these);

// The process's current directory for the whole run, a folder of its own that
// each input finds holding the same few pictures: char.bmp, char.jpg,
// char.png and sub/char.png.
class WorkingFolder {
 public:
  WorkingFolder();
  void Prepare() const;
  // Whether the name is one of those Prepare writes.
  static bool Prepared(const std::string& name);

 private:
  FuzzFolder folder_;
  std::string bmp_, jpeg_, png_;
};

}  // namespace charcell::fuzz
