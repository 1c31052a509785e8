#include "batch/ResumedRecords.h"

#include "batch/BatchRecord.h"
#include "batch/BatchRun.h"
#include "batch/RecordFields.h"
#include "platform/Failure.h"
#include "platform/JsonObject.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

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

// The members of a record's line, read as JSON, never searched: a path or a
// label may hold any text. Nothing for a line that is not a record: not one
// JSON object, or with a key that no record has, or a key given twice.
std::optional<std::vector<JsonMember>> RecordMembers(std::string_view line) {
  std::vector<JsonMember> members;
  try {
    members = ReadJsonObject(line, LoneSurrogates::AsBytes);
  } catch (const JsonSyntaxError&) {
    return std::nullopt;
  }
  std::set<std::string_view> names;
  for (const JsonMember& member : members)
    if (!RecordFieldNamed(member.name) || !names.insert(member.name).second) return std::nullopt;
  return members;
}

// Whether the line's member for the field holds the value, or the line has no
// member for a field the record does not have.
bool Holds(const std::vector<JsonMember>& members, const RecordField& field, const FieldValue& value) {
  const auto member = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.name == field.name; });
  if (member == members.end()) return std::holds_alternative<Missing>(value);
  if (const auto* text = std::get_if<std::string_view>(&value))
    return member->kind == JsonKind::String && member->text == *text;
  if (const auto* number = std::get_if<long long>(&value))
    return member->kind == JsonKind::Number && member->text == std::to_string(*number);
  return false;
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
  BatchRecord expected;
  expected.path = path;
  expected.source.index = index;
  const auto members = RecordMembers(next_);
  const bool same = members && std::all_of(RecordFields().begin(), RecordFields().end(), [&](const RecordField& f) {
                      return !f.identifies || Holds(*members, f, ValueIn(f, expected));
                    });
  if (!same)
    throw Failure(file_ + " does not continue this run: its line " + std::to_string(taken_) +
                  " is not the record of " + path + (index ? " sample " + std::to_string(*index) : ""));
  return std::any_of(members->begin(), members->end(),
                     [](const JsonMember& m) { return RecordFieldNamed(m.name)->when == FieldWhen::Failed; });
}

std::size_t SkipRecorded(const std::string& jsonl, BatchInputs& inputs, std::span<const PictureStep> road,
                         const std::optional<GradientRequest>& gradient, const std::function<void(bool)>& skipped) {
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
    if (JsonLine(MeasureInput(input, road, *ws, gradient)) != line + "\n")
      throw Failure(jsonl + " does not continue this run: its record of " + input.path +
                    " is not what this road gives (a run of another --road, --allow-grey, --features, "
                    "--normalise or --size?)");
  }
  recorded.Accept();
  return failed;
}

}  // namespace charcell
