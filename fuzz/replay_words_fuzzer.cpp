// Any command line of charcell-cli's commands, run as the program runs it,
// in a working folder of a few pictures (see support/CommandLine.h for how
// the input reads). The exit status must say what the streams say, the
// printed thresholds must be thresholds, and a run that ends well must have
// written every file it was asked to write, of the kind it was asked for.

#include "cli/Replay.h"
#include "cli/ReplayWords.h"
#include "features/FeatureCommands.h"
#include "platform/BitmapFile.h"
#include "platform/JpegCodec.h"
#include "platform/PictureFile.h"
#include "support/CommandLine.h"
#include "support/Expect.h"
#include "support/StartQt.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace charcell {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

bool IsOtsuLine(const std::string& line) {
  int threshold = -1;
  const char* end = line.data() + line.size();
  return line.starts_with("otsu ") && std::from_chars(line.data() + 5, end, threshold).ptr == end &&
         threshold >= 0 && threshold <= 255;
}

void ExpectUsageError(const std::string& out, const std::string& err) {
  FUZZ_EXPECT(out.empty());
  FUZZ_EXPECT(err.starts_with("charcell-cli: "));
  FUZZ_EXPECT(err.ends_with("\nTry 'charcell-cli --help' for more information.\n"));
  FUZZ_EXPECT(std::count(err.begin(), err.end(), '\n') == 2);
}

std::ptrdiff_t CountSteps(const std::vector<Step>& steps, const std::string& word) {
  return std::count_if(steps.begin(), steps.end(), [&](const Step& step) { return StepWord(step) == word; });
}

// What the steps printed: one threshold line for each "otsu" at most (none
// when there was no picture); on standard error the missing-picture warning,
// with --verbose a caption for each "normalise", and the failure that ended
// the run.
void ExpectPrinted(const std::vector<Step>& steps, bool verbose, int status, const std::string& out,
                   const std::string& err) {
  const std::vector<std::string> printed = Lines(out);
  FUZZ_EXPECT(std::all_of(printed.begin(), printed.end(), IsOtsuLine));
  FUZZ_EXPECT(static_cast<std::ptrdiff_t>(printed.size()) <= CountSteps(steps, "otsu"));

  std::vector<std::string> messages = Lines(err);
  if (status == 1) {
    FUZZ_EXPECT(!messages.empty() && messages.back().starts_with("charcell-cli: "));
    messages.pop_back();
  }
  std::erase(messages, kMissingPictureWarning);
  FUZZ_EXPECT(static_cast<std::ptrdiff_t>(messages.size()) <= (verbose ? CountSteps(steps, "normalise") : 0));
}

bool Decodes(const std::string& path, Bitmap (*decode)(std::string_view)) {
  try {
    decode(ReadFileBytes(path));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// After a run that ended well, every file holds what was written there last:
// a BMP or JPEG picture, or a feature file. A save before any picture was
// opened only warns.
void ExpectFilesWritten(const std::vector<Step>& steps) {
  std::map<std::filesystem::path, std::string> lastWriter;
  bool opened = false;
  for (const auto& step : steps) {
    const std::string word = StepWord(step);
    const std::filesystem::path path = std::filesystem::path(step.argument).lexically_normal();
    opened = opened || word == "open";
    if ((word == "save-image" || word == "save-jpeg") && opened) lastWriter[path] = word;
    if (word == "save-features") {
      for (const auto& name : FeatureFileNames(ChartPictures::Draw))
        lastWriter[(path / name).lexically_normal()] = word;
    }
  }
  for (const auto& [path, word] : lastWriter) {
    if (word == "save-features") {
      FUZZ_EXPECT(std::filesystem::is_regular_file(path));
    } else {
      FUZZ_EXPECT(Decodes(path.string(), word == "save-image" ? DecodeBitmapFile : DecodeJpeg));
    }
  }
}

}  // namespace
}  // namespace charcell

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  charcell::fuzz::StartQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace charcell;
  static const fuzz::WorkingFolder folder;
  folder.Prepare();
  const fuzz::CommandLine line = fuzz::ReadCommandLine(std::string_view(reinterpret_cast<const char*>(data), size));

  std::ostringstream out, err;
  const int status = RunReplay(line.words, out, err);
  if (fuzz::AnyWordOf(line.words, {"-h", "--help", "--version"})) {
    FUZZ_EXPECT(status == 0 && err.str().empty());
    FUZZ_EXPECT(out.str().starts_with("usage: ") || out.str().starts_with("charcell-cli "));
    return 0;
  }

  std::vector<std::string> words = line.words;
  std::erase(words, "--verbose");
  bool usageError = words.empty();
  std::vector<Step> steps;
  try {
    if (!usageError) steps = ParseReplay(words);
  } catch (const UsageError&) {
    usageError = true;
  }
  FUZZ_EXPECT((status == 2) == usageError);
  if (usageError) {
    ExpectUsageError(out.str(), err.str());
    return 0;
  }
  FUZZ_EXPECT(status == 0 || status == 1);
  ExpectPrinted(steps, words.size() < line.words.size(), status, out.str(), err.str());
  if (status == 0) ExpectFilesWritten(steps);
  return 0;
}
