// Any command line of `charcell-cli batch`, with any list on standard input,
// run as the program runs it in a working folder of a few pictures (see
// support/CommandLine.h for how the input reads). The exit status must agree
// with the option parser and with the records, and every record written, to
// standard output or to a file, must be valid JSON or CSV.

#include "cli/Batch.h"
#include "cli/BatchOptions.h"
#include "platform/Failure.h"
#include "platform/PictureFile.h"
#include "support/CommandLine.h"
#include "support/Expect.h"
#include "support/RecordCheck.h"
#include "support/StartQt.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace charcell {
namespace {

struct Records {
  int measured = 0;
  int failed = 0;
};

// The records of a run, from standard output ("-") or the file they went
// to; nullopt when there is no such file, or it may hold what the folder held
// before (a run that failed before its outputs were made).
std::optional<std::string> RecordText(const std::string& target, const std::string& out) {
  if (target == "-") return out;
  if (target.empty() || fuzz::WorkingFolder::Prepared(target) || !std::filesystem::is_regular_file(target))
    return std::nullopt;
  return ReadFileBytes(target);
}

Records ExpectValidJsonLines(const std::string& text, bool roadBinarises, bool gradientAsked) {
  Records records;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const fuzz::CheckedRecord record = fuzz::ExpectValidRecord(line + "\n");
    FUZZ_EXPECT(!record.measured || record.hasThreshold == roadBinarises);
    FUZZ_EXPECT(record.hasGradient == (record.measured && gradientAsked));
    ++(record.measured ? records.measured : records.failed);
  }
  FUZZ_EXPECT(text.empty() || text.ends_with('\n'));
  return records;
}

bool HasThreshold(const std::vector<PictureStep>& road) {
  return std::any_of(road.begin(), road.end(),
                     [](const PictureStep& step) { return step.command == PictureCommand::Binarise; });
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

  std::istringstream in(line.input);
  std::ostringstream out, err;
  const int status = RunBatch(line.words, in, out, err, false);
  if (fuzz::AnyWordOf(line.words, {"-h", "--help"})) {
    FUZZ_EXPECT(status == 0 && err.str().empty() && out.str().starts_with("usage: charcell-cli batch "));
    return 0;
  }

  std::optional<BatchOptions> options;
  try {
    options = ParseBatchOptions(line.words);
  } catch (const UsageError&) {
  }
  FUZZ_EXPECT((status == 2) == !options);
  if (!options) {
    FUZZ_EXPECT(out.str().empty() && err.str().starts_with("charcell-cli batch: "));
    FUZZ_EXPECT(err.str().ends_with("\nTry 'charcell-cli batch --help' for more information.\n"));
    return 0;
  }
  FUZZ_EXPECT(status == 0 || status == 1);
  if (status == 1) FUZZ_EXPECT(!err.str().empty());
  // A resumed file may hold whatever the folder held under its name.
  if (options->settings.resume) return 0;

  // A run that ended early (an output folder that could not be made) may have
  // written nothing at all; whatever it wrote must be whole.
  if (const auto text = RecordText(options->jsonl, out.str())) {
    const Records records =
        ExpectValidJsonLines(*text, HasThreshold(options->settings.road), options->settings.gradient.has_value());
    if (status == 0) FUZZ_EXPECT(records.failed == 0);
  }
  if (const auto text = RecordText(options->csv, out.str()); text && !text->empty()) fuzz::ExpectValidCsv(*text);
  return 0;
}
