#include "batch/ResumedRecords.h"

#include "batch/BatchRecord.h"
#include "batch/BatchRun.h"
#include "platform/Failure.h"

#include <filesystem>
#include <optional>
#include <utility>

namespace charcell {
namespace {

// The length of the file up to and with its last line feed.
std::uintmax_t WholeLinesLength(const std::string& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) throw CannotOpenFile(file, errno);
  std::streamoff end = in.tellg();
  char block[4096];
  while (end > 0) {
    const std::streamoff start = std::max<std::streamoff>(0, end - static_cast<std::streamoff>(sizeof block));
    in.seekg(start);
    in.read(block, end - start);
    if (!in) throw CannotOpenFile(file, errno);
    for (std::streamoff i = end - start; i > 0; --i)
      if (block[i - 1] == '\n') return static_cast<std::uintmax_t>(start + i);
    end = start;
  }
  return 0;
}

}  // namespace

ResumedRecords::ResumedRecords(const std::string& file) : file_(file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return;
  whole_ = WholeLinesLength(file);
  in_.open(file, std::ios::binary);
  if (!in_) throw CannotOpenFile(file, errno);
}

bool ResumedRecords::AnyLeft() {
  if (!haveNext_ && in_.is_open() && static_cast<std::uintmax_t>(in_.tellg()) < whole_)
    haveNext_ = static_cast<bool>(std::getline(in_, next_));
  return haveNext_;
}

void ResumedRecords::Accept() {
  std::error_code error;
  if (!in_.is_open() || whole_ == std::filesystem::file_size(file_, error)) return;
  std::filesystem::resize_file(file_, whole_, error);
  if (error)
    throw Failure("Cannot cut the torn last line off " + file_ + ": " + error.message(), FailureKind::WriteFailed,
                  file_, error.value());
}

bool ResumedRecords::Take(const std::string& path, std::optional<std::size_t> index) {
  if (!AnyLeft()) throw Failure("No record left in " + file_);
  haveNext_ = false;
  ++taken_;
  const std::string start = JsonLineStart(path, index) + ",";
  if (next_.compare(0, start.size(), start) != 0)
    throw Failure(file_ + " does not continue this run: its line " + std::to_string(taken_) +
                  " is not the record of " + path + (index ? " sample " + std::to_string(*index) : ""));
  // The failure's key comes after the sample's own fields; a path or label
  // cannot hold it, since their quotes are escaped.
  return next_.find(",\"error\":", start.size() - 1) != std::string::npos;
}

std::size_t SkipRecorded(const std::string& jsonl, BatchInputs& inputs, std::span<const PictureStep> road,
                         const std::function<void(bool)>& skipped) {
  ResumedRecords recorded(jsonl);
  std::size_t failed = 0;
  // The first and the last kept record, measured again below.
  std::optional<std::pair<InputPicture, std::string>> first, last;
  while (recorded.AnyLeft()) {
    auto input = inputs.Next();
    if (!input) throw Failure(jsonl + " holds more records than there are pictures");
    if (input->repeat) continue;
    const bool recordedFailure = recorded.Take(input->path, input->source.index);
    failed += recordedFailure;
    (first ? last : first).emplace(std::move(*input), recorded.Taken());
    skipped(recordedFailure);
  }
  const auto ws = first ? Workspace::Create() : nullptr;
  for (const auto* kept : {&first, &last}) {
    if (!*kept) continue;
    const auto& [input, line] = **kept;
    if (JsonLine(MeasureInput(input, road, *ws)) != line + "\n")
      throw Failure(jsonl + " does not continue this run: its record of " + input.path +
                    " is not what this road gives (a run of another --road or --allow-grey?)");
  }
  recorded.Accept();
  return failed;
}

}  // namespace charcell
