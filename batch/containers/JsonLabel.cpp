/*
 * Picks the label out of a JSON object's members, keeping an absent or null label apart from one
 * of the wrong kind, which is a failure.
 */
#include "batch/containers/JsonLabel.h"

#include "platform/Failure.h"
#include "platform/JsonObject.h"

#include <algorithm>

namespace charcell {

std::optional<std::string> JsonLabel(std::string_view json) {
  std::vector<JsonMember> members;
  try {
    members = ReadJsonObject(json);
  } catch (const JsonSyntaxError& error) {
    throw Failure("The label file is not valid JSON: " + std::string(error.what()) + " (at byte " +
                  std::to_string(error.at) + ").");
  }
  // A name given twice means what it means the last time.
  const auto label = std::find_if(members.rbegin(), members.rend(), [](const auto& m) { return m.name == "label"; });
  // The last one decides even when it is null: a "label" of "a" followed by a null one gives
  // nothing.
  if (label == members.rend() || label->kind == JsonKind::Null) return std::nullopt;
  if (label->kind == JsonKind::Other) throw Failure("The label is neither text nor a number.");
  return label->text;
}

}  // namespace charcell
