#include "app/WindowArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace charcell {
namespace {

using Words = std::vector<std::string>;
using Action = WindowArguments::Action;

// How the words are split between Qt and the pictures, and what ends the
// reading early; the real program's answers are run in process_test.py.
TEST(WindowArguments, SplitQtsOptionsFromThePicturesAndRefuseTheRest) {
  struct Case {
    Words words;
    Action action;
    Words qtOptions, pictures;
    std::string problem;
  };
  const Case cases[] = {
      {{}, Action::OpenWindow, {}, {}, ""},
      {{"a.bmp", "b.png"}, Action::OpenWindow, {}, {"a.bmp", "b.png"}, ""},
      {{"-platform", "offscreen", "a.bmp"}, Action::OpenWindow, {"-platform", "offscreen"}, {"a.bmp"}, ""},
      {{"--platform", "offscreen", "-reverse", "a.bmp"}, Action::OpenWindow, {"--platform", "offscreen", "-reverse"},
       {"a.bmp"}, ""},
      {{"-style=fusion", "a.bmp"}, Action::OpenWindow, {"-style=fusion"}, {"a.bmp"}, ""},
      {{"-", "a.bmp"}, Action::OpenWindow, {}, {"-", "a.bmp"}, ""},
      {{"a.bmp", "--", "--help", "-style"}, Action::OpenWindow, {}, {"a.bmp", "--help", "-style"}, ""},
      {{"a.bmp", "-h"}, Action::Help, {}, {}, ""},
      {{"--version", "--bogus"}, Action::Version, {}, {}, ""},
      {{"--bogus", "--version"}, Action::Usage, {}, {}, "unknown option --bogus"},
      {{"-platformx", "a.bmp"}, Action::Usage, {}, {}, "unknown option -platformx (did you mean -platform?)"},
      {{"--frobnicate"}, Action::Usage, {}, {}, "unknown option --frobnicate"},
      {{"a.bmp", "-style"}, Action::Usage, {}, {}, "option -style needs a value"},
      {{"--platform=offscreen", "a.bmp"}, Action::OpenWindow, {"--platform=offscreen"}, {"a.bmp"}, ""},
      {{"-reverse=yes", "a.bmp"}, Action::Usage, {}, {}, "option -reverse takes no value"},
      {{"--help=me"}, Action::Usage, {}, {}, "option --help takes no value"},
      {{"-h=1"}, Action::Usage, {}, {}, "option -h takes no value"},
  };
  for (const Case& c : cases) {
    const WindowArguments read = ReadWindowArguments(c.words);
    std::string words;
    for (const auto& word : c.words) words += " " + word;
    EXPECT_EQ(read.action, c.action) << words;
    EXPECT_EQ(read.problem, c.problem) << words;
    if (c.action != Action::OpenWindow) continue;
    EXPECT_EQ(read.qtOptions, c.qtOptions) << words;
    EXPECT_EQ(read.pictures, c.pictures) << words;
  }
}

}  // namespace
}  // namespace charcell
