// Containers broken at exact places: every sample before the break keeps its
// item, the broken one fails with the reason, a sample that can be passed
// over is, and nothing after a broken structure is guessed at.

#include "batch/containers/ByteStream.h"
#include "batch/containers/Containers.h"
#include "batch/containers/OpenContainer.h"
#include "batch/containers/EtlReader.h"
#include "batch/containers/GntReader.h"
#include "batch/containers/IdxReader.h"
#include "batch/containers/TarReader.h"
#include "platform/BitmapFile.h"
#include "platform/Failure.h"
#include "support/ContainerBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace charcell {
namespace {

using namespace charcell::testing;

// The items as text: "sample CODE" for a sample, the reason for a failure.
std::vector<std::string> Items(ContainerReader& reader) {
  std::vector<std::string> items;
  while (std::optional<ContainerItem> item = reader.Next()) {
    const std::size_t index = std::visit([](const auto& read) { return read.index; }, *item);
    EXPECT_EQ(index, items.size()) << "the items are numbered in order";
    if (const auto* sample = std::get_if<ContainerSample>(&*item)) {
      items.push_back("sample " + sample->labelCode);
    } else {
      items.push_back(std::get<FailedSample>(*item).reason);
    }
  }
  EXPECT_FALSE(reader.Next());
  return items;
}

struct Broken {
  const char* what;
  std::function<std::unique_ptr<ContainerReader>()> reader;
  std::vector<std::string> items;
};

// The items of a container cut into ranges of `samples`, each read by a
// reader of its own, put together: a cluster's workers each read one.
std::vector<std::string> ItemsByRanges(const Broken& broken, std::size_t samples) {
  std::vector<std::string> items;
  const std::vector<SampleRange> ranges = broken.reader()->Split(samples);
  for (const SampleRange& range : ranges) {
    EXPECT_EQ(range.start, items.size()) << "the ranges follow one another";
    EXPECT_LE(range.stop - range.start, samples);
    EXPECT_LE(range.from, range.start);
    const auto reader = broken.reader();
    reader->Restrict(range);
    for (std::size_t index = range.start; std::optional<ContainerItem> item = reader->Next(); ++index) {
      EXPECT_EQ(std::visit([](const auto& read) { return read.index; }, *item), index);
      const auto* sample = std::get_if<ContainerSample>(&*item);
      items.push_back(sample ? "sample " + sample->labelCode : std::get<FailedSample>(*item).reason);
    }
    EXPECT_FALSE(reader->Next());
  }
  return items;
}

void ExpectItems(const std::vector<Broken>& cases) {
  for (const Broken& broken : cases) {
    SCOPED_TRACE(broken.what);
    const auto reader = broken.reader();
    EXPECT_EQ(Items(*reader), broken.items);
    // Nothing is guessed at past a break by a range either, wherever the
    // ranges fall.
    for (const std::size_t samples : {1, 2, 3})
      EXPECT_EQ(ItemsByRanges(broken, samples), broken.items) << "in ranges of " << samples;
  }
}

const std::vector<std::uint8_t> kLevels = StrokeLevels(5, 4, 0);
const std::string kGood = GntSample("\xB0\xA1", 5, 4, kLevels);

std::function<std::unique_ptr<ContainerReader>()> Gnt(std::string bytes) {
  return [bytes] { return std::make_unique<GntReader>(MemoryStream(bytes)); };
}

TEST(BrokenContainers, Gnt) {
  // More pixels than the readers take, stored whole.
  const std::string huge = GntSample("\xB1\xA1", 65535, 513, std::vector<std::uint8_t>(65535u * 513u, 255));
  ExpectItems({
      {"a size field that disagrees with width x height",
       Gnt(kGood + GntSample("\xB0\xA2", 5, 4, kLevels, 31) + kGood),
       {"sample B0A1", "The sample's size field says 31 bytes, but a 5 x 4 picture takes 30."}},
      {"a size field of a picture larger than the file",
       Gnt(kGood + GntSample("\xB0\xA2", 5, 4, kLevels, 1000000) + kGood),
       {"sample B0A1", "The sample's size field says 1000000 bytes, but a 5 x 4 picture takes 30."}},
      {"a sample cut short in its picture", Gnt(kGood + kGood.substr(0, 27)),
       {"sample B0A1", "The file ends within the sample's picture (17 of 20 bytes)."}},
      {"a sample cut short in its header", Gnt(kGood + kGood.substr(0, 6)),
       {"sample B0A1", "The file ends within the sample's header (6 of 10 bytes)."}},
      {"pictures of no pixels, passed over",
       Gnt(kGood + GntSample("\xB0\xA2", 0, 3, {}) + GntSample("\xB0\xA3", 7, 0, {}) + kGood),
       {"sample B0A1", "The sample's picture has no pixels (0 x 3).", "The sample's picture has no pixels (7 x 0).",
        "sample B0A1"}},
      {"a picture too large to open, passed over", Gnt(kGood + huge + kGood),
       {"sample B0A1", "The picture is too large to open (65535 x 513 pixels).", "sample B0A1"}},
      {"a picture too large to open, cut short", Gnt(kGood + huge.substr(0, 1000)),
       {"sample B0A1", "The file ends within the sample's picture (990 of 33619455 bytes)."}},
      {"an empty file", Gnt(""), {}},
  });
}

std::function<std::unique_ptr<ContainerReader>()> Idx(std::string pictures, std::optional<std::string> labels = {}) {
  return [pictures, labels] {
    return std::make_unique<IdxReader>(MemoryStream(pictures), labels ? MemoryStream(*labels) : nullptr,
                                       "t10k-labels-idx1-ubyte");
  };
}

TEST(BrokenContainers, Idx) {
  const std::vector<std::vector<std::uint8_t>> two = {StrokeLevels(4, 3, 1), StrokeLevels(4, 3, 2)};
  const std::string header = IdxPictures(2, 3, 4, {});
  ExpectItems({
      {"a count beyond the data", Idx(IdxPictures(3, 3, 4, two)),
       {"sample ", "sample ", "The file ends within this picture (0 of 12 bytes), though its header declares 3."}},
      {"a picture cut short", Idx(IdxPictures(2, 3, 4, two).substr(0, 16 + 12 + 5)),
       {"sample ", "The file ends within this picture (5 of 12 bytes), though its header declares 2."}},
      {"a header cut short", Idx(header.substr(0, 10)), {"The file ends within its header (10 of 16 bytes)."}},
      {"an empty file", Idx(""), {"The file ends within its header (0 of 16 bytes)."}},
      {"a labels file given as the pictures", Idx(IdxLabels({1, 2})),
       {"The file is not an IDX file of pictures: its magic number is 0x00000801, not 0x00000803."}},
      {"pictures of no pixels", Idx(IdxPictures(2, 0, 4, {})),
       {"The header declares pictures of 4 x 0 pixels, which have none."}},
      {"pictures too large to open", Idx(IdxPictures(2, 65536, 65536, {})),
       {"The header declares pictures of 65536 x 65536 pixels, which are too large to open."}},
      {"no pictures at all, of any size", Idx(IdxPictures(0, 0, 0, {})), {}},
      {"fewer labels than pictures", Idx(IdxPictures(2, 3, 4, two), IdxLabels({7})),
       {"The labels file t10k-labels-idx1-ubyte holds 1 labels for 2 pictures."}},
      {"a labels file whose header promises more than it holds", Idx(IdxPictures(2, 3, 4, two), IdxLabels({7, 1}).substr(0, 9)),
       {"sample 7", "The labels file t10k-labels-idx1-ubyte ends before this label."}},
      {"a labels file that is not one", Idx(IdxPictures(2, 3, 4, two), IdxPictures(2, 3, 4, {})),
       {"The labels file t10k-labels-idx1-ubyte is not an IDX labels file: its magic number is 0x00000803, not "
        "0x00000801."}},
  });
}

TEST(BrokenContainers, GzippedIdxCutShort) {
  const TempDir dir;
  std::vector<std::vector<std::uint8_t>> pictures;
  for (int i = 0; i < 200; ++i) pictures.push_back(StrokeLevels(28, 28, i));
  const std::string gzipped = Gzip(IdxPictures(200, 28, 28, pictures));
  const std::string path = (dir / "train-images-idx3-ubyte.gz").string();
  WriteFileBytes(path, gzipped.substr(0, gzipped.size() / 2));
  const auto reader = OpenContainer(path);
  const std::vector<std::string> items = Items(*reader);
  ASSERT_FALSE(items.empty());
  EXPECT_GT(items.size(), 1u);
  EXPECT_LT(items.size(), 200u);
  for (std::size_t i = 0; i + 1 < items.size(); ++i) EXPECT_EQ(items[i], "sample ");
  // zlib finds the stream cut short, or the file ends within a picture.
  EXPECT_TRUE(items.back() == "Cannot read the compressed file " + path + ": unexpected end of file" ||
              items.back().starts_with("The file ends within this picture"))
      << items.back();
}

std::function<std::unique_ptr<ContainerReader>()> Etl(std::string bytes, ContainerFormat format) {
  return [bytes, format] { return std::make_unique<EtlReader>(MemoryStream(bytes), format); };
}

TEST(BrokenContainers, Etl) {
  const std::string g = EtlRecord("8G", 0x3021, StrokeLevels(128, 127, 0));
  const std::string b = EtlRecord("9B", 0x2422, StrokeLevels(64, 63, 0));
  ExpectItems({
      {"a record cut short", Etl(g + g + g.substr(0, 100), ContainerFormat::Etl8G),
       {"sample 3021", "sample 3021", "The file ends within this record (100 of 8199 bytes)."}},
      {"the dummy record cut short", Etl(b.substr(0, 300), ContainerFormat::Etl9B),
       {"The file ends within its first record, a dummy (300 of 576 bytes)."}},
      {"only the dummy record", Etl(b, ContainerFormat::Etl9B), {}},
      {"ETL9B records read as ETL8B", Etl(b + b, ContainerFormat::Etl8B),
       {"sample 0000", "The file ends within this record (128 of 512 bytes)."}},
  });
}

std::function<std::unique_ptr<ContainerReader>()> Tar(std::string bytes) {
  return [bytes] { return std::make_unique<TarReader>(MemoryStream(bytes)); };
}

TEST(BrokenContainers, Tar) {
  const std::string bmp = EncodeBitmapFile(GreyBitmap(5, 4, kLevels));
  const std::string good = TarMember("s/0000.bmp", bmp) + TarMember("s/0000.cls", "1");
  const std::string tail = TarMember("s/0009.bmp", bmp) + TarMember("s/0009.cls", "9") + TarEnd();
  std::string badChecksum = TarMember("s/0001.bmp", bmp);
  badChecksum[0] = 'S';
  const std::string junk = "BM not a picture";
  ExpectItems({
      {"a member that is not a picture", Tar(good + TarMember("s/0001.dat", "hello") + tail),
       {"sample 1", "s/0001.dat: Unknown picture file extension (.dat)", "sample 9"}},
      {"a picture that does not decode", Tar(good + TarMember("s/0001.bmp", junk) + tail),
       {"sample 1", "s/0001.bmp: Bitmap image is not valid. (the file ends inside its file header)", "sample 9"}},
      {"a metafile", Tar(good + TarMember("s/0001.emf", "x") + tail),
       {"sample 1", "s/0001.emf: Metafile pictures (.emf, .wmf) cannot be shown by this program.", "sample 9"}},
      {"a sample with no picture", Tar(good + TarMember("s/0001.txt", "a") + TarMember("s/0001.json", "{}") + tail),
       {"sample 1", "The sample s/0001 has no picture (its members: s/0001.txt, s/0001.json).", "sample 9"}},
      {"two pictures", Tar(good + TarMember("s/0001.bmp", bmp) + TarMember("s/0001.jpg", "x") + tail),
       {"sample 1", "The sample s/0001 has more than one picture (s/0001.bmp, s/0001.jpg).", "sample 9"}},
      {"two labels of one kind", Tar(good + TarMember("s/0001.bmp", bmp) + TarMember("s/0001.txt", "a") +
                                     TarMember("s/0001.a.txt", "b") + tail),
       {"sample 1", "The sample s/0001 has two labels of one kind (s/0001.txt, s/0001.a.txt).", "sample 9"}},
      {"a link", Tar(good + TarMember("s/0001.bmp", "", '2') + tail),
       {"sample 1", "s/0001.bmp is not a regular file.", "sample 9"}},
      {"a text label that is not UTF-8", Tar(good + TarMember("s/0001.bmp", bmp) + TarMember("s/0001.txt", "\xFF\xFE") + tail),
       {"sample 1", "s/0001.txt: the label is not UTF-8 text.", "sample 9"}},
      {"a class that is not a number", Tar(good + TarMember("s/0001.bmp", bmp) + TarMember("s/0001.cls", "seven") + tail),
       {"sample 1", "s/0001.cls: the label is not a class number.", "sample 9"}},
      {"a JSON label that does not parse",
       Tar(good + TarMember("s/0001.bmp", bmp) + TarMember("s/0001.json", "{\"label\": \"a\"") + tail),
       {"sample 1", "s/0001.json: The label file is not valid JSON: '}' was expected (at byte 13).", "sample 9"}},
      {"a JSON label of another kind",
       Tar(good + TarMember("s/0001.bmp", bmp) + TarMember("s/0001.json", "{\"label\": [1]}") + tail),
       {"sample 1", "s/0001.json: The label is neither text nor a number.", "sample 9"}},
      {"a label too large", Tar(good + TarMember("s/0001.bmp", bmp) + TarMember("s/0001.txt", std::string(70000, 'a')) + tail),
       {"sample 1", "s/0001.txt is too large for a label (70000 bytes).", "sample 9"}},
      {"a header whose checksum does not match", Tar(good + badChecksum + tail),
       {"sample 1", "The archive's header at byte 2048 is not valid: its checksum does not match."}},
      {"a size field that is not a number", Tar(good + TarMember("s/0001.bmp", "", '0', "12x4") + tail),
       {"sample 1", "The archive's header at byte 2048 is not valid: its size field is not a size."}},
      {"a header that promises more than the archive holds", Tar(good + TarMember("s/0001.bmp", bmp).substr(0, 612)),
       {"sample 1", "The archive ends within the member s/0001.bmp (100 of " + std::to_string(bmp.size()) + " bytes)."}},
      {"an archive cut short in a header", Tar(good + TarMember("s/0001.bmp", bmp).substr(0, 100)),
       {"sample 1", "The archive ends within a header (at byte 2048, 100 of 512 bytes)."}},
      {"a broken first header", Tar(badChecksum + tail),
       {"The archive's header at byte 0 is not valid: its checksum does not match."}},
      {"an archive without its end blocks", Tar(good), {"sample 1"}},
      {"an empty archive", Tar(TarEnd()), {}},
  });
}

}  // namespace
}  // namespace charcell
