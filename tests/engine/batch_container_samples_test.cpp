// Containers written by tests/support/containers.py, with Python's own GBK
// and EUC-JP codecs and its tarfile module: every sample must come back with
// the label and code written and the picture expected, and measure as the
// same pixels do when written as a 24-bit BMP and opened as a file.

#include "batch/containers/Containers.h"
#include "batch/containers/OpenContainer.h"
#include "platform/BitmapFile.h"
#include "platform/PictureFile.h"
#include "road/CharacterRoad.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace charcell {
namespace {

using testing::TempDir;

struct Written {
  std::string label;
  std::string labelCode;
  std::string expected;  // the picture's BMP, relative to the folder
};

// The containers the writer wrote into `folder`, by name, their samples in order.
std::map<std::string, std::vector<Written>> WriteContainers(const std::filesystem::path& folder) {
  const std::filesystem::path writer = std::filesystem::path(__FILE__).parent_path().parent_path() / "support" /
                                       "containers.py";
  const std::string command = "/usr/bin/python3 '" + writer.string() + "' '" + folder.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::map<std::string, std::vector<Written>> containers;
  std::ifstream manifest(folder / "manifest.tsv");
  for (std::string line; std::getline(manifest, line);) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    EXPECT_EQ(fields.size(), 5u) << line;
    if (fields.size() != 5) continue;
    auto& samples = containers[fields[0]];
    EXPECT_EQ(fields[1], std::to_string(samples.size()));
    samples.push_back({fields[2], fields[3], fields[4]});
  }
  return containers;
}

TEST(ContainerSamples, EachFormatAsPythonWritesItGivesTheSamplesWrittenAndTheirRecords) {
  const TempDir dir;
  const auto containers = WriteContainers(dir.path());
  // GNT, IDX, ETL8B, ETL9B, ETL8G, ETL9G and three tar shards.
  ASSERT_EQ(containers.size(), 9u);

  const PictureStep usual[] = {{PictureCommand::Normalise, {}}, {PictureCommand::Binarise, std::nullopt}};
  const PictureStep longer[] = {{PictureCommand::Normalise, {}},
                                {PictureCommand::GreyLevel, {}},
                                {PictureCommand::Binarise, 128},
                                {PictureCommand::Thin, {}}};
  const std::string bmp = (dir / "sample.bmp").string();
  auto ws = Workspace::Create();
  for (const auto& [name, written] : containers) {
    SCOPED_TRACE(name);
    const auto reader = OpenContainer((dir / name).string());
    std::size_t count = 0;
    while (const std::optional<ContainerItem> item = reader->Next()) {
      ASSERT_LT(count, written.size());
      const Written& expected = written[count++];
      const auto* sample = std::get_if<ContainerSample>(&*item);
      ASSERT_TRUE(sample) << std::get<FailedSample>(*item).reason;
      EXPECT_EQ(sample->label, expected.label);
      EXPECT_EQ(sample->labelCode, expected.labelCode);
      EXPECT_TRUE(BitmapOf(sample->picture) == LoadPicture((dir / expected.expected).string(), PictureKind::Bitmap))
          << "sample " << sample->index << ": the pixels differ";

      SaveBitmapPicture(bmp, BitmapOf(sample->picture));
      for (const std::span<const PictureStep> road : {std::span<const PictureStep>(usual), std::span<const PictureStep>(longer)}) {
        const CharacterRecord fromFile = MeasureCharacter(*ws, bmp, road);
        const CharacterRecord fromSample = MeasureCharacter(*ws, sample->picture, bmp, road);
        EXPECT_TRUE(fromSample == fromFile) << "sample " << sample->index;
      }
    }
    EXPECT_EQ(count, written.size());
  }
}

}  // namespace
}  // namespace charcell
