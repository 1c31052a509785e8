#include "batch/BatchRecord.h"

#include <gtest/gtest.h>

namespace charcell {
namespace {

BatchRecord Failed(const std::string& path, const std::string& error) {
  BatchRecord record;
  record.path = path;
  record.error = error;
  return record;
}

// A file name may hold any byte but NUL and '/', and a failure's message
// quotes it; a raw control character in a JSON string makes the whole line
// invalid, and a raw line feed splits one record into two lines.
TEST(RecordEscape, EveryByteAFileNameMayHoldKeepsTheLineValidJson) {
  const struct {
    std::string raw;
    std::string json;
  } cases[] = {
      {"\x01", "\\u0001"},
      {"\x08", "\\u0008"},
      {"\x0c", "\\u000c"},
      {"\x1f", "\\u001f"},
      {"\t", "\\t"},
      {"\n", "\\n"},
      {"\r", "\\r"},
      {std::string(1, '\0'), "\\u0000"},  // a list entry holding a NUL is reported as given
      {"\"", "\\\""},
      {"\\", "\\\\"},
      {"\x7f", "\x7f"},  // DEL needs no escape in JSON
      {"/ ", "/ "},
      // Not UTF-8: the lone surrogate os.fsdecode gives the byte.
      {"\xff", "\\udcff"},
      {"\x80", "\\udc80"},
      {"caf\xe9", "caf\\udce9"},
      {"\xe4\xb8", "\\udce4\\udcb8"},  // a character cut short
      {"\xed\xa0\x80", "\\udced\\udca0\\udc80"},  // a surrogate encoded in UTF-8 is no character
      // Well-formed UTF-8 is kept as it is.
      {"\xe4\xb8\xad", "\xe4\xb8\xad"},
      {"\xf0\xa0\x80\x80", "\xf0\xa0\x80\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.raw));
    const std::string quoted = "\"" + c.json + "\"";
    EXPECT_EQ(JsonLine(Failed("a" + c.raw + "b", c.raw)),
              "{\"path\":\"a" + c.json + "b\",\"error\":" + quoted + "}\n");
    EXPECT_EQ(JsonLineStart(c.raw), "{\"path\":" + quoted);
  }
}

TEST(RecordEscape, ANameMixingThemAllGivesOneLineOfExactBytes) {
  const std::string name = "dir/\x01 \x1f\t\n\r\"q\" \\b\\ \x7f \xff \xe4\xb8\xad.bmp";
  const std::string json = "dir/\\u0001 \\u001f\\t\\n\\r\\\"q\\\" \\\\b\\\\ \x7f \\udcff \xe4\xb8\xad.bmp";
  EXPECT_EQ(JsonLine(Failed(name, "cannot open " + name + ": No such file or directory")),
            "{\"path\":\"" + json + "\",\"error\":\"cannot open " + json + ": No such file or directory\"}\n");

  // A measured record starts the same way.
  BatchRecord measured;
  measured.path = name;
  const std::string line = JsonLine(measured);
  EXPECT_EQ(line.substr(0, line.find(",\"width\":")), "{\"path\":\"" + json + "\"");
  EXPECT_EQ(line.find('\n'), line.size() - 1);
}

}  // namespace
}  // namespace charcell
