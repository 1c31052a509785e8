// Labels that come from outside a container's own codes: a folder's name and
// a JSON label file.

#include "batch/FolderLabel.h"
#include "batch/containers/JsonLabel.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace charcell {
namespace {

// A name is decoded when it is exactly U+ and four to six hexadecimal digits, of either case, for
// a code point that is no surrogate and not above 10FFFF. Every other name must come back
// unchanged rather than fail: U+6C3 has only three digits, and a trailing space is not trimmed
// away.
TEST(FolderLabels, ACodePointNamesItsCharacterAnyOtherNameIsTheLabel) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"U+6C38", "永"},        {"U+6c38", "永"},          {"U+0041", "A"},           {"U+20000", "𠀀"},
      {"U+10FFFF", "\U0010FFFF"},
      // As they stand: too few or too many digits, not digits, a surrogate,
      // past Unicode, another spelling of the prefix.
      {"U+6C3", "U+6C3"},      {"U+1234567", "U+1234567"}, {"U+6C3G", "U+6C3G"},   {"U+D800", "U+D800"},
      {"U+110000", "U+110000"}, {"u+6C38", "u+6C38"},       {"U+", "U+"},           {"U+6C38 ", "U+6C38 "},
      {"cat", "cat"},          {"永", "永"},               {"0", "0"}};
  for (const auto& [name, label] : cases) EXPECT_EQ(LabelOfFolderName(name), label) << name;
  // Only the folder directly above the file counts, so kkanji and /data/classes play no part; its
  // name then gets the same U+ decoding as above.
  EXPECT_EQ(LabelFromFolder("kkanji/U+6C38/0001.png"), "永");
  EXPECT_EQ(LabelFromFolder("/data/classes/seven/a.bmp"), "seven");
}

// An absent label and a null one both give nullopt, while an empty string is a label in its own
// right. A number keeps the text it was written in, so -1.5e+3 does not become -1500. Of two
// labels the last wins, and one inside a nested object does not count.
TEST(JsonLabels, TheLabelMemberOfTheTopLevelObject) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {R"({"label": "永"})", "永"},
      {R"({"label":"\u6c38"})", "永"},
      {R"({"label": "\ud840\udc00"})", "𠀀"},
      {R"({"label": "a\"b\\c\/d\n"})", "a\"b\\c/d\n"},
      {R"( {"id": [1, {"x": null}], "label": 7 } )", "7"},
      {R"({"label": -1.5e+3})", "-1.5e+3"},
      {R"({"label": ""})", ""},
      {R"({"label": "a", "label": "b"})", "b"},
      {R"({"writer": 5})", std::nullopt},
      {R"({"label": null})", std::nullopt},
      {R"({"meta": {"label": "nested"}})", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const auto& [json, label] : cases) EXPECT_EQ(JsonLabel(json), label) << json;
}

TEST(JsonLabels, WhatIsNotSuchAnObjectFailsSayingWhy) {
  // Offsets count bytes from zero. In {"label": "a" the value's closing quote is byte 12, so the
  // missing brace is reported at 13. In {"label": 01} the 0 is already a whole number, which
  // leaves the 1 at byte 11 where the brace was due. The nesting case has 6 bytes before its
  // brackets, so byte 70 comes after 64 of them.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "The label file is not valid JSON: it is not a JSON object (at byte 0)."},
      {"[\"永\"]", "The label file is not valid JSON: it is not a JSON object (at byte 0)."},
      {R"({"label": true})", "The label is neither text nor a number."},
      {R"({"label": {"text": "a"}})", "The label is neither text nor a number."},
      {R"({"label": "a")", "The label file is not valid JSON: '}' was expected (at byte 13)."},
      {R"({"label": "a)", "The label file is not valid JSON: a string is not closed (at byte 12)."},
      {R"({"label": 01})", "The label file is not valid JSON: '}' was expected (at byte 11)."},
      {R"({"label": 1.})", "The label file is not valid JSON: a digit was expected (at byte 12)."},
      {R"({"label": "\ud800"})", "The label file is not valid JSON: a \\u escape stands for half a surrogate pair (at byte 17)."},
      {R"({"label": "\x"})", "The label file is not valid JSON: an unknown escape stands in a string (at byte 13)."},
      {"{\"label\": \"a\tb\"}", "The label file is not valid JSON: a control character stands in a string (at byte 13)."},
      {R"({"label": "a"} x)", "The label file is not valid JSON: text follows the object (at byte 15)."},
      {R"({label: "a"})", "The label file is not valid JSON: a name was expected (at byte 1)."},
      {R"({"label": tru})", "The label file is not valid JSON: a value was expected (at byte 10)."},
      {"{\"a\": " + std::string(100, '[') + std::string(100, ']') + "}",
       "The label file is not valid JSON: it nests too deeply (at byte 70)."},
  };
  for (const auto& [json, message] : cases) {
    try {
      JsonLabel(json);
      // Reached only if nothing was thrown.
      ADD_FAILURE() << "read " << json;
    } catch (const Failure& failure) {
      EXPECT_EQ(std::string(failure.what()), message) << json;
    }
  }
}

}  // namespace
}  // namespace charcell
