// Each container format read whole: the samples in file order, their labels
// and codes, and pictures equal pixel for pixel to the ink-black picture the
// stored pixels stand for.

#include "batch/containers/ByteStream.h"
#include "batch/containers/Containers.h"
#include "batch/containers/OpenContainer.h"
#include "batch/containers/EtlReader.h"
#include "batch/containers/GntReader.h"
#include "batch/containers/IdxReader.h"
#include "batch/containers/TarReader.h"
#include "platform/BitmapFile.h"
#include "platform/Failure.h"
#include "platform/JpegCodec.h"
#include "support/ContainerBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace charcell {
namespace {

using namespace charcell::testing;

std::vector<ContainerItem> ReadAll(ContainerReader& reader) {
  // The items are kept and not checked one by one, so a failure among them still leaves its
  // neighbours for ExpectSamples to compare.
  std::vector<ContainerItem> items;
  while (std::optional<ContainerItem> item = reader.Next()) items.push_back(std::move(*item));
  EXPECT_FALSE(reader.Next()) << "a reader that ended gave more";
  return items;
}

// Gives the sample within the item. For a failed one it records the reason as a test failure and
// returns an empty sample, so that the caller's checks run on without a null pointer. The
// reference points into the item, which must outlive it.
const ContainerSample& SampleOf(const ContainerItem& item) {
  if (const auto* failed = std::get_if<FailedSample>(&item)) ADD_FAILURE() << "failed: " << failed->reason;
  // Static, because the function returns a reference and a local object would be gone by the time
  // the caller used it.
  static const ContainerSample none;
  const auto* sample = std::get_if<ContainerSample>(&item);
  return sample ? *sample : none;
}

struct Expected {
  // Having no label is different from having an empty one, so a sample without one must be
  // expected as nullopt and not as "".
  std::optional<std::string> label;
  std::string labelCode;
  Bitmap picture;
};

// Compares the items with the expected samples in order. The count is checked first and stops the
// function if it is wrong, since the loop uses one index for both lists.
void ExpectSamples(const std::vector<ContainerItem>& items, const std::vector<Expected>& expected) {
  ASSERT_EQ(items.size(), expected.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE("sample " + std::to_string(i));
    const ContainerSample& sample = SampleOf(items[i]);
    // The position in the list has to be the sample's own index, so records that are skipped, such
    // as the dummy of the 1-bit ETL files, may not use up a number.
    EXPECT_EQ(sample.index, i);
    EXPECT_EQ(sample.label, expected[i].label);
    EXPECT_EQ(sample.labelCode, expected[i].labelCode);
    const Bitmap picture = BitmapOf(sample.picture);
    // Width and height are compared apart from the pixels so that a wrong size is reported with
    // its numbers, where the comparison of whole pictures can say only that they differ.
    EXPECT_EQ(picture.Width(), expected[i].picture.Width());
    EXPECT_EQ(picture.Height(), expected[i].picture.Height());
    EXPECT_TRUE(picture == expected[i].picture) << "the pixels differ";
  }
}

TEST(ContainerFormats, NamesThatMakeAFileAContainer) {
  const std::vector<std::pair<std::string, std::optional<ContainerFormat>>> cases = {
      {"HWDB1.1/1001-c.gnt", ContainerFormat::Gnt},
      {"upper.GNT", ContainerFormat::Gnt},
      {"train-images-idx3-ubyte", ContainerFormat::Idx},
      {"train-images.idx3-ubyte", ContainerFormat::Idx},
      {"mnist/t10k-images-idx3-ubyte.gz", ContainerFormat::Idx},
      {"emnist-letters-train-images-idx3-ubyte.GZ", ContainerFormat::Idx},
      // The ETL files under the names the database ships them with, the
      // first and the last of each set.
      {"ETL8B/ETL8B2C1", ContainerFormat::Etl8B},
      {"ETL8B2C3", ContainerFormat::Etl8B},
      {"ETL9B_1", ContainerFormat::Etl9B},
      {"ETL9B/ETL9B_5", ContainerFormat::Etl9B},
      {"ETL8G_01", ContainerFormat::Etl8G},
      {"ETL8G_33", ContainerFormat::Etl8G},
      {"ETL9G_01", ContainerFormat::Etl9G},
      {"/data/ETL9G/ETL9G_50", ContainerFormat::Etl9G},
      {"shards/shard-000042.tar", ContainerFormat::Tar},
      // Not containers: pictures, the labels file, other archives, other
      // ETL files, a folder named like a container.
      {"character.bmp", std::nullopt},
      {"train-labels-idx1-ubyte.gz", std::nullopt},
      {"shard.tar.gz", std::nullopt},
      {"x.gnt.png", std::nullopt},
      {"ETL8INFO", std::nullopt},
      {"ETL1C_01", std::nullopt},
      {"etl8g_01", std::nullopt},
      {"ETL8G/ETL8INFO", std::nullopt},
      // Files named after the sets that are not theirs: the archive a user
      // downloads, a read-me, numbers beyond a set's files or written
      // otherwise, another extension.
      {"ETL9B.zip", std::nullopt},
      {"ETL8B_README.txt", std::nullopt},
      {"ETL8B_01", std::nullopt},
      {"ETL8B2C4", std::nullopt},
      {"ETL9B_0", std::nullopt},
      {"ETL9B_6", std::nullopt},
      {"ETL9B_01", std::nullopt},
      {"ETL8G_1", std::nullopt},
      {"ETL8G_34", std::nullopt},
      {"ETL9G_00", std::nullopt},
      {"ETL9G_51", std::nullopt},
      {"ETL9G_001", std::nullopt},
      {"ETL9G_0x", std::nullopt},
      {"ETL8G_01.txt", std::nullopt},
      {"ETL8G_01.png", std::nullopt},
      {"idx3-ubyte", std::nullopt},
  };
  for (const auto& [path, format] : cases) {
    EXPECT_EQ(ContainerFormatOf(path), format) << path;
    // The two functions have to agree: a path is a container exactly when a format is found for
    // it.
    EXPECT_EQ(IsContainer(path), format.has_value()) << path;
  }
}

TEST(ContainerFormats, GntSamplesKeepTheirGreyLevelsAndGbkLabels) {
  // Tags beyond GB2312 (啰, 丂), within it (啊), an ASCII tag and one that
  // names nothing; sizes odd and uneven.
  struct Case {
    std::string tag;
    std::optional<std::string> label;
    // The two tag bytes as hexadecimal capitals in the order they are stored. It is there even
    // when the tag names no character, as FFFF shows.
    std::string code;
    int width, height;
  };
  // The ASCII tag is built with its length given, because its second byte is zero and a plain
  // literal would end before it. Its code keeps that zero: 3700.
  const std::vector<Case> cases = {{"\x86\xAA", "啰", "86AA", 53, 71}, {"\x81\x40", "丂", "8140", 17, 90},
                                   {"\xB0\xA1", "啊", "B0A1", 40, 40}, {std::string("7\0", 2), "7", "3700", 31, 57},
                                   {"\xFF\xFF", std::nullopt, "FFFF", 12, 9}};
  std::string file;
  std::vector<Expected> expected;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // The index serves as the seed, so the samples have different strokes and one read in place of
    // another would show.
    const auto levels = StrokeLevels(c.width, c.height, static_cast<int>(i));
    file += GntSample(c.tag, c.width, c.height, levels);
    // The expected picture is made from the same levels that went into the file, so any change to
    // them while reading appears as a difference in pixels.
    expected.push_back({c.label, c.code, GreyBitmap(c.width, c.height, levels)});
  }
  GntReader reader(MemoryStream(file));
  ExpectSamples(ReadAll(reader), expected);
}

TEST(ContainerFormats, GbkTagsAreReadAsGbkNotGb2312) {
  GbkTags tags;
  // An ASCII character is its own byte followed by zero, and the accepted ones here run up to
  // 0x7E. The same first byte with a second byte that is not zero, as in 0x41 0x42, names nothing.
  const std::vector<std::tuple<std::uint8_t, std::uint8_t, std::optional<std::string>>> cases = {
      {0x86, 0xAA, "啰"}, {0x81, 0x40, "丂"}, {0xB0, 0xA1, "啊"}, {0xD3, 0xC0, "永"}, {0xFE, 0x4F, "﨩"},
      {0x41, 0x00, "A"},  {0x7E, 0x00, "~"},
      // Names nothing: half a code, two ASCII bytes, a blank or control
      // character, a byte GBK never uses first, a trail byte out of range.
      {0x41, 0x42, std::nullopt}, {0x20, 0x00, std::nullopt}, {0x0A, 0x00, std::nullopt},
      {0x80, 0x41, std::nullopt}, {0xFF, 0xFF, std::nullopt}, {0xB0, 0x7F, std::nullopt},
      {0x81, 0x30, std::nullopt}};
  // The bytes are converted to int for the message, as a stream would print an eight-bit value as
  // a character and not as a number.
  for (const auto& [first, second, character] : cases)
    EXPECT_EQ(tags.Character(first, second), character) << std::hex << int(first) << " " << int(second);
}

TEST(ContainerFormats, JisCodesAreReadAsJisX0208) {
  JisCodes codes;
  // Several codes stand at an edge: 0x2576 and 0x7426 are the last of their rows to name a
  // character, and the code after each names none. The blank 0x2121 does count as a character
  // here, unlike the blank among the GBK tags. 0xB0A1 is 0x3021 with the high bit of both bytes
  // set, and it must not be taken for it.
  const std::vector<std::pair<std::uint16_t, std::optional<std::string>>> cases = {
      {0x3021, "亜"}, {0x2422, "あ"}, {0x314A, "永"}, {0x2121, "\u3000"}, {0x2576, "ヶ"}, {0x7426, "熙"},
      {0x0000, std::nullopt}, {0x2577, std::nullopt}, {0x7427, std::nullopt}, {0x2F21, std::nullopt}, {0x7F7F, std::nullopt}, {0x2120, std::nullopt},
      {0xB0A1, std::nullopt}};
  for (const auto& [code, character] : cases) EXPECT_EQ(codes.Character(code), character) << std::hex << code;
}

TEST(ContainerFormats, IdxPicturesAreTurnedRoundAndTakeTheirLabelsFromTheFileBeside) {
  const TempDir dir;
  std::vector<std::vector<std::uint8_t>> pictures;
  for (int i = 0; i < 3; ++i) pictures.push_back(StrokeLevels(28, 28, i));
  const std::string images = IdxPictures(3, 28, 28, pictures);
  // The values are chosen for their edges: 0 must come out as the label "0" and not as no label,
  // and 255 must not turn negative.
  const std::vector<std::uint8_t> classes = {7, 0, 255};

  struct Case {
    std::string pictures, labels;  // the labels file's name, or none
    bool gzipped;
  };
  // The cases share one folder, so each needs a name of its own or it would find the labels of
  // another. They cover the hyphen and the dot before idx3, plain pictures with gzipped labels
  // beside them, and pictures with no labels file at all.
  for (const Case& c : std::vector<Case>{{"train-images-idx3-ubyte.gz", "train-labels-idx1-ubyte.gz", true},
                                         {"t10k-images.idx3-ubyte", "t10k-labels.idx1-ubyte", false},
                                         {"letters-images-idx3-ubyte", "letters-labels-idx1-ubyte.gz", false},
                                         {"kmnist-images-idx3-ubyte.gz", "", true}}) {
    SCOPED_TRACE(c.pictures);
    WriteFileBytes(dir / c.pictures, c.gzipped ? Gzip(images) : images);
    if (!c.labels.empty()) {
      const std::string labels = IdxLabels(classes);
      // The labels are packed according to their own name and not the pictures' flag, which is
      // what makes the mixed case possible.
      WriteFileBytes(dir / c.labels, c.labels.ends_with(".gz") ? Gzip(labels) : labels);
    }
    // The search is checked by itself before the container is opened, so a wrong path is told
    // apart from labels that are read wrongly.
    const std::optional<std::string> found = IdxLabelsPath((dir / c.pictures).string());
    EXPECT_EQ(found, c.labels.empty() ? std::nullopt : std::optional((dir / c.labels).string()));

    std::vector<Expected> expected;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      const std::string number = std::to_string(classes[i]);
      // An IDX label is a number, and it serves as both label and code. Without a labels file the
      // label is nullopt and the code is empty.
      expected.push_back({c.labels.empty() ? std::nullopt : std::optional(number), c.labels.empty() ? "" : number,
                          GreyBitmap(28, 28, pictures[i])});
    }
    // Opened by its path and not through IdxReader, so that unpacking and finding the labels file
    // are part of what is tested.
    const auto reader = OpenContainer((dir / c.pictures).string());
    ExpectSamples(ReadAll(*reader), expected);
  }
}

TEST(ContainerFormats, EtlRecordsSkipTheDummyAndReadEachFormatAtItsOwnOffsets) {
  const std::vector<std::pair<std::string, ContainerFormat>> kinds = {{"8B", ContainerFormat::Etl8B},
                                                                      {"9B", ContainerFormat::Etl9B},
                                                                      {"8G", ContainerFormat::Etl8G},
                                                                      {"9G", ContainerFormat::Etl9G}};
  // The last code names no character: such a record is still a sample, with the code "0000" and no
  // label.
  const std::vector<std::pair<std::uint16_t, std::optional<std::string>>> codes = {
      {0x3021, "亜"}, {0x2422, "あ"}, {0x0000, std::nullopt}};
  for (const auto& [kind, format] : kinds) {
    SCOPED_TRACE(kind);
    // The kinds that end in B hold 64 x 63 pictures of one bit a pixel and begin with a dummy
    // record; those that end in G hold 128 x 127 grey ones and have no dummy.
    const bool oneBit = kind.back() == 'B';
    const int width = oneBit ? 64 : 128;
    const int height = oneBit ? 63 : 127;
    // The 1-bit files' first record is a dummy; here it holds a picture and
    // a code, which a reader that takes it for a sample would give.
    std::string file = oneBit ? EtlRecord(kind, 0x2121, StrokeLevels(width, height, 99)) : "";
    std::vector<Expected> expected;
    for (std::size_t i = 0; i < codes.size(); ++i) {
      // Seeds 3 to 5 keep these strokes apart from those of the dummy, which is drawn with seed
      // 99.
      const auto levels = StrokeLevels(width, height, static_cast<int>(i) + 3);
      std::string record = EtlRecord(kind, codes[i].first, levels);
      // Fields between the code and the picture, so that reading the picture
      // from ETL9G's offset in an ETL8G record, or the other way round, shows.
      if (!oneBit)
        for (std::size_t at = 8; at < (kind == "8G" ? 60u : 64u); ++at) record[at] = static_cast<char>(0xA5);
      // Added after the filling above, which starts at byte 8, behind the code, and stops where
      // the picture begins: byte 60 for 8G and 64 for 9G. A reader that mixed up the two would be
      // four bytes out.
      file += record;
      // Four digits and the closing zero. A 16-bit code cannot need more than four.
      char hex[5];
      std::snprintf(hex, sizeof hex, "%04X", codes[i].first);
      // The expected picture goes through EtlLevels because a record cannot hold all 256 levels;
      // the raw ones would not match what is read back.
      expected.push_back({codes[i].second, hex, GreyBitmap(width, height, EtlLevels(kind, levels))});
    }
    EtlReader reader(MemoryStream(file), format);
    ExpectSamples(ReadAll(reader), expected);
  }
}

TEST(ContainerFormats, EtlGreyLevelsAreDensitiesWithZeroForPaper) {
  // Every density from 0 to 15 along the first row.
  std::vector<std::uint8_t> levels(128 * 127, 255);
  // Steps of 17 spread the 16 densities over the whole range: density 0 is level 255, paper, and
  // density 15 is 255 - 255 = 0, full ink.
  for (int x = 0; x < 16; ++x) levels[x] = static_cast<std::uint8_t>(255 - 17 * x);
  EtlReader reader(MemoryStream(EtlRecord("9G", 0x3021, levels)), ContainerFormat::Etl9G);
  const auto items = ReadAll(reader);
  // A single record gives a sample because the G formats have no dummy. The test stops here if the
  // count is wrong, as the next line takes the first item.
  ASSERT_EQ(items.size(), 1u);
  const Bitmap picture = BitmapOf(SampleOf(items[0]).picture);
  // A pixel takes three bytes in a scan line, so pixel x starts at 3 * x.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(picture.ScanLine(0)[3 * x], 255 - 17 * x) << x;
  // The last pixel of the last row, which was left as paper. It would go wrong if the rows were
  // short or the picture were read from the wrong place.
  EXPECT_EQ(picture.ScanLine(126)[3 * 127], 255);
}

TEST(ContainerFormats, TarShardsGroupMembersByKeyWithTheirLabels) {
  const auto bmpOf = [](int width, int height, int seed) {
    return EncodeBitmapFile(GreyBitmap(width, height, StrokeLevels(width, height, seed)));
  };
  const std::string bmp0 = bmpOf(30, 44, 0), bmp2 = bmpOf(33, 45, 2), bmp3 = bmpOf(20, 21, 3);
  // JPEG does not keep the levels exactly, so the expected picture below is decoded from these
  // same bytes and not made from the levels that were encoded.
  const std::string jpeg1 = EncodeJpeg(GreyBitmap(36, 46, StrokeLevels(36, 46, 1)));
  // The folder entry of type 5 makes no sample. A label may stand before or after its picture,
  // .JPG counts like .jpg, and the other field in the JSON is ignored.
  const std::string shard = TarMember("shard/", "", '5') + TarMember("shard/0000.bmp", bmp0) +
                            TarMember("shard/0000.txt", "永\r\n") + TarMember("shard/0001.cls", " 12\n") +
                            TarMember("shard/0001.JPG", jpeg1) +
                            TarMember("shard/0002.json", R"({"writer": 5, "label": "\u5570"})") +
                            TarMember("shard/0002.bmp", bmp2) + TarMember("shard/0003.bmp", bmp3) +
                            // a label file besides .txt: the .txt comes first
                            TarMember("shard/0004.cls", "3") + TarMember("shard/0004.txt", "丂") +
                            TarMember("shard/0004.bmp", bmp3) + TarEnd();
  TarReader reader(MemoryStream(shard));
  // Blanks and line breaks around a label are dropped, so " 12\n" gives "12" as both label and
  // code. In the last sample the .txt label wins over the .cls one, and the code stays empty
  // although a class is present.
  ExpectSamples(ReadAll(reader), {{"永", "", DecodeBitmapFile(bmp0)},
                                  {"12", "12", DecodeJpeg(jpeg1)},
                                  {"啰", "", DecodeBitmapFile(bmp2)},
                                  {std::nullopt, "", DecodeBitmapFile(bmp3)},
                                  {"丂", "", DecodeBitmapFile(bmp3)}});
}

TEST(ContainerFormats, ReadingAFileThatIsNotThereFailsAsOpeningItWould) {
  const TempDir dir;
  // One name for each kind of reader, the IDX one gzipped as well, so that all of them must report
  // a missing file in the same words.
  for (const std::string name : {"missing.gnt", "missing-images-idx3-ubyte.gz", "ETL8G_01", "missing.tar"}) {
    const std::string path = (dir / name).string();
    try {
      OpenContainer(path);
      // Reached only if opening did not throw. Without this line the test would pass when no
      // failure came at all.
      ADD_FAILURE() << "opened " << name;
    } catch (const Failure& failure) {
      EXPECT_EQ(std::string(failure.what()), "Cannot open file " + path + ": No such file or directory");
      // The system's error number must be carried along with the text, so that a caller can tell a
      // missing file without reading the message.
      EXPECT_EQ(failure.SystemError(), ENOENT);
    }
  }
  // A folder whose name fits a format must fail too: the name settles the format, but there is no
  // file to read.
  std::filesystem::create_directory(dir / "folder.gnt");
  EXPECT_THROW(OpenContainer((dir / "folder.gnt").string()), Failure);
  EXPECT_THROW(OpenContainer((dir / "picture.bmp").string()), Failure);
}

}  // namespace
}  // namespace charcell
