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
#include "platform/GreyLevels.h"
#include "support/ContainerBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace charcell {
namespace {

using namespace charcell::testing;

// The items as text: "sample CODE" for a sample, the reason for a failure.
std::vector<std::string> Items(ContainerReader& reader) {
  // The size of this vector doubles as the index expected next, so it must gain exactly one entry
  // for each item read. A failure takes a number just as a sample does.
  std::vector<std::string> items;
  while (std::optional<ContainerItem> item = reader.Next()) {
    // The item is a variant of a sample or a failure. The generic lambda takes the index from
    // whichever it holds, before the code below finds out which that is.
    const std::size_t index = std::visit([](const auto& read) { return read.index; }, *item);
    EXPECT_EQ(index, items.size()) << "the items are numbered in order";
    if (const auto* sample = std::get_if<ContainerSample>(&*item)) {
      // An empty code leaves the text "sample " with its trailing blank, which is what the lists
      // for unlabelled IDX pictures expect.
      items.push_back("sample " + sample->labelCode);
    } else {
      items.push_back(std::get<FailedSample>(*item).reason);
    }
  }
  // A reader that has come to its end must stay there: one more call may not start again or carry
  // on past a break.
  EXPECT_FALSE(reader.Next());
  return items;
}

// One container under test and the text its items must give. The reader is kept as a factory
// because reading uses a reader up: Items needs a fresh one, and ItemsByRanges needs one to split
// and another for each range.
struct Broken {
  const char* what;
  std::function<std::unique_ptr<ContainerReader>()> reader;
  std::vector<std::string> items;
};

// The items of a container cut into ranges of `samples`, each read by a
// reader of its own, put together: a cluster's workers each read one.
std::vector<std::string> ItemsByRanges(const Broken& broken, std::size_t samples) {
  std::vector<std::string> items;
  // The ranges come from a reader that is dropped at once, so the readers below start with nothing
  // but the range they are handed.
  const std::vector<SampleRange> ranges = broken.reader()->Split(samples);
  for (const SampleRange& range : ranges) {
    // Starting exactly where the items so far end rules out both a gap and an overlap. Items
    // missing after the last range are caught by the caller, which compares the joined list with
    // the full one.
    EXPECT_EQ(range.start, items.size()) << "the ranges follow one another";
    EXPECT_LE(range.stop - range.start, samples);
    EXPECT_LE(range.from, range.start);
    const auto reader = broken.reader();
    // The restriction is set before the first Next, so everything this reader gives must belong to
    // the range.
    reader->Restrict(range);
    // Indexes count from the start of the whole container, not of the range: a reader restricted
    // to a range that starts at 2 must give item 2 first. A failure within the range is numbered
    // the same way.
    for (std::size_t index = range.start; std::optional<ContainerItem> item = reader->Next(); ++index) {
      EXPECT_EQ(std::visit([](const auto& read) { return read.index; }, *item), index);
      const auto* sample = std::get_if<ContainerSample>(&*item);
      items.push_back(sample ? "sample " + sample->labelCode : std::get<FailedSample>(*item).reason);
    }
    EXPECT_FALSE(reader->Next());
  }
  return items;
}

// Checks each container twice over: read in one go, then in ranges of one, two and three samples.
// Both ways must give the same list, so a range that begins at or after a break may not add items
// the plain reading does not have.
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

// kLevels must stay above kGood: constants in one source file are initialised from top to bottom,
// and kGood is built from this one.
const std::vector<std::uint8_t> kLevels = StrokeLevels(5, 4, 0);
// A whole sample of 30 bytes, 10 of header and 5 x 4 = 20 of pixels. The cuts in the Gnt test are
// counted from these sizes.
const std::string kGood = GntSample("\xB0\xA1", 5, 4, kLevels);

// The bytes are captured by value, so the factory can outlive its argument, and each call builds a
// new reader over a new stream at byte 0.
std::function<std::unique_ptr<ContainerReader>()> Gnt(std::string bytes) {
  return [bytes] { return std::make_unique<GntReader>(MemoryStream(bytes)); };
}

TEST(BrokenContainers, Gnt) {
  // More pixels than the readers take, stored whole.
  const std::string huge = GntSample("\xB1\xA1", 65535, 513, std::vector<std::uint8_t>(65535u * 513u, 255));
  // A wrong size field ends the reading even though a good sample follows, because the place of
  // the next sample is then unknown. A sample whose size field agrees but which has no pixels or
  // too many is passed over, and the good one after it is read. The cut at 27 bytes leaves 27 - 10
  // = 17 of the 20 pixels; the cut at 1000 leaves 990 of 65535 x 513 = 33619455, and there the cut
  // is the reason given, not the size. An empty file simply has no samples.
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
       {"sample B0A1",
        "The picture is too large to open: 65535 x 513 pixels, more than the 5792 x 5792 a picture may have. Scale "
        "it down first.",
        "sample B0A1"}},
      {"a picture too large to open, cut short", Gnt(kGood + huge.substr(0, 1000)),
       {"sample B0A1", "The file ends within the sample's picture (990 of 33619455 bytes)."}},
      {"an empty file", Gnt(""), {}},
  });
}

// Leaving out the labels is a case of its own and differs from giving an empty labels file: the
// reader then gets a null stream in place of one over the labels.
std::function<std::unique_ptr<ContainerReader>()> Idx(std::string pictures, std::optional<std::string> labels = {}) {
  return [pictures, labels] {
    // The last argument is the name by which the failures quote the labels file, since a stream in
    // memory has no path.
    return std::make_unique<IdxReader>(MemoryStream(pictures), labels ? MemoryStream(*labels) : nullptr,
                                       "t10k-labels-idx1-ubyte");
  };
}

TEST(BrokenContainers, Idx) {
  // StrokeLevels takes the width first, while IdxPictures takes the count, the rows and then the
  // columns. Pictures made as 4, 3 here therefore go with 3, 4 there, at 12 bytes each.
  const std::vector<std::vector<std::uint8_t>> two = {StrokeLevels(4, 3, 1), StrokeLevels(4, 3, 2)};
  // With no pictures given this is the bare 16-byte header, although it declares two. Its first 10
  // bytes make the case of a header cut short.
  const std::string header = IdxPictures(2, 3, 4, {});
  // A fault in either header is given as a single failure numbered 0, before any picture. A fault
  // further on leaves the pictures before it: 16 + 12 + 5 bytes hold the header, one whole picture
  // and 5 bytes of the second. Labels cut to 9 bytes hold their 8-byte header and one label, so
  // the first picture gets 7 and the second fails. A count of 0 is not a fault, even with a size
  // of 0 x 0.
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
  // The seed differs from picture to picture, so the data is not one block repeated 200 times,
  // which would pack down to very little.
  for (int i = 0; i < 200; ++i) pictures.push_back(StrokeLevels(28, 28, i));
  const std::string gzipped = Gzip(IdxPictures(200, 28, 28, pictures));
  const std::string path = (dir / "train-images-idx3-ubyte.gz").string();
  // Half the compressed bytes do not amount to exactly half the pictures, so the checks below set
  // bounds on the number of items instead of naming it.
  WriteFileBytes(path, gzipped.substr(0, gzipped.size() / 2));
  const auto reader = OpenContainer(path);
  const std::vector<std::string> items = Items(*reader);
  // This stops the test on an empty list, because the lines below take items.back() and would have
  // nothing to look at.
  ASSERT_FALSE(items.empty());
  // The last item is the failure, so more than one item means that at least one picture before the
  // cut was given.
  EXPECT_GT(items.size(), 1u);
  EXPECT_LT(items.size(), 200u);
  // Written as i + 1 < size so that nothing is subtracted from an unsigned size. The last item is
  // left out, as it has to be the failure.
  for (std::size_t i = 0; i + 1 < items.size(); ++i) EXPECT_EQ(items[i], "sample ");
  // zlib finds the stream cut short, or the file ends within a picture.
  EXPECT_TRUE(items.back() == "Cannot read the compressed file " + path + ": unexpected end of file" ||
              items.back().starts_with("The file ends within this picture"))
      << items.back();
}

// A failure names the files as the path was given, wherever they were read
// (a cluster's worker reads at the client's absolute place), and holds
// nothing of the process that read them: zlib's messages name a file opened
// by its descriptor "<fd:N>".
TEST(BrokenContainers, FailuresNameTheFilesAsGiven) {
  const TempDir dir;
  const std::vector<std::vector<std::uint8_t>> two = {StrokeLevels(4, 3, 1), StrokeLevels(4, 3, 2)};
  // The parameter is a copy, so the change stays in the returned bytes. The input must be at least
  // 8 bytes long, which any gzip file is.
  const auto damaged = [](std::string gzipped) {
    // A gzip file ends with four bytes of checksum and four of length, so the eighth byte from the
    // end is the first of the checksum. The XOR is with a value other than zero and so is sure to
    // change it, while the compressed data stays whole: the reader meets a failed check and not a
    // cut stream.
    gzipped[gzipped.size() - 8] ^= 0x5A;  // the trailer's checksum
    return gzipped;
  };
  struct Case {
    const char* what;
    std::string pictures, labels;  // the files' names and contents; no labels file when labels is empty
    std::string picturesBytes, labelsBytes;
    // The marker must occur in each reason, because the loop below looks it up and replaces it
    // without testing whether it was found.
    std::string reason;  // with NAME for the folder the path was given in
  };
  // Each case has to give its reason as the one and only item. These files are so small that even
  // a bad checksum, which stands at the end of the stream, must come to light before the first
  // picture is given.
  const std::vector<Case> cases = {
      {"damaged gzipped pictures", "a-images-idx3-ubyte.gz", "", damaged(Gzip(IdxPictures(2, 3, 4, two))), "",
       "Cannot read the compressed file NAME/a-images-idx3-ubyte.gz: incorrect data check."},
      {"damaged gzipped labels", "b-images-idx3-ubyte.gz", "b-labels-idx1-ubyte.gz",
       Gzip(IdxPictures(2, 3, 4, two)), damaged(Gzip(IdxLabels({7, 1}))),
       "Cannot read the compressed file NAME/b-labels-idx1-ubyte.gz: incorrect data check."},
      {"too few labels", "c-images-idx3-ubyte", "c-labels-idx1-ubyte", IdxPictures(2, 3, 4, two), IdxLabels({7}),
       "The labels file NAME/c-labels-idx1-ubyte holds 1 labels for 2 pictures."},
      {"labels that are not", "d-images-idx3-ubyte", "d-labels-idx1-ubyte.gz", IdxPictures(2, 3, 4, two),
       Gzip(IdxPictures(2, 3, 4, {})),
       "The labels file NAME/d-labels-idx1-ubyte.gz is not an IDX labels file: its magic number is 0x00000803, not "
       "0x00000801."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes((dir / c.pictures).string(), c.picturesBytes);
    if (!c.labels.empty()) WriteFileBytes((dir / c.labels).string(), c.labelsBytes);
    // This is where the files really lie. The labels file is written to the same folder, so it can
    // be found beside the pictures.
    const std::string read = (dir / c.pictures).string();
    using Naming = std::tuple<std::string, std::string, std::string>;  // the path given, where read, its folder
    // The first naming gives one path and leaves the second empty, so the file is read where it is
    // named. The second gives a folder this test does not create, so reading can succeed only
    // through readAt, while the message must still say "given".
    const std::vector<Naming> namings = {{read, "", dir.path().string()}, {"given/" + c.pictures, read, "given"}};
    for (const auto& [given, readAt, folder] : namings) {
      std::string reason = c.reason;
      // The 4 is the length of NAME. The folder takes its place without a slash, since the reason
      // already has one after the marker.
      reason.replace(reason.find("NAME"), 4, folder);
      const auto reader = OpenContainer(given, readAt);
      // Comparing with a list of one item also checks that no sample came before the failure and
      // that nothing followed it.
      EXPECT_EQ(Items(*reader), std::vector<std::string>{reason}) << given;
    }
  }
}

// The format has to be handed over with the bytes because the records do not say which one they
// are, as the case that reads ETL9B records as ETL8B shows.
std::function<std::unique_ptr<ContainerReader>()> Etl(std::string bytes, ContainerFormat format) {
  return [bytes, format] { return std::make_unique<EtlReader>(MemoryStream(bytes), format); };
}

TEST(BrokenContainers, Etl) {
  // Records hold no length or mark: a file that is not whole records may have
  // lost or gained bytes anywhere, so none of its records is given.
  const std::string g = EtlRecord("8G", 0x3021, StrokeLevels(128, 127, 0));
  const std::string b = EtlRecord("9B", 0x2422, StrokeLevels(64, 63, 0));
  // The sizes follow from the records: 2 x 8199 + 100 = 16498, and 2 x 8199 + 8000 = 24398. Three
  // ETL9B records give two samples because the first is the dummy, and one alone gives none. Two
  // 576-byte records make 1152 bytes, which 512 does not divide. Keep that case at two: eight
  // records would make 4608 bytes, exactly nine of 512.
  ExpectItems({
      {"a record cut short", Etl(g + g + g.substr(0, 100), ContainerFormat::Etl8G),
       {"The file's 16498 bytes are not a whole number of 8199-byte records."}},
      {"bytes lost within a record", Etl(g + g.substr(0, 8000) + g, ContainerFormat::Etl8G),
       {"The file's 24398 bytes are not a whole number of 8199-byte records."}},
      {"the dummy record cut short", Etl(b.substr(0, 300), ContainerFormat::Etl9B),
       {"The file's 300 bytes are not a whole number of 576-byte records."}},
      {"only the dummy record", Etl(b, ContainerFormat::Etl9B), {}},
      {"records and the dummy", Etl(b + b + b, ContainerFormat::Etl9B), {"sample 2422", "sample 2422"}},
      {"an empty file", Etl("", ContainerFormat::Etl9G), {}},
      {"ETL9B records read as ETL8B", Etl(b + b, ContainerFormat::Etl8B),
       {"The file's 1152 bytes are not a whole number of 512-byte records."}},
  });
}

std::function<std::unique_ptr<ContainerReader>()> Tar(std::string bytes) {
  return [bytes] { return std::make_unique<TarReader>(MemoryStream(bytes)); };
}

TEST(BrokenContainers, Tar) {
  const std::string bmp = EncodeBitmapFile(GreyBitmap(5, 4, kLevels));
  // One whole sample of four 512-byte blocks, a header and a padded block of data for each member.
  // Whatever is added after it therefore starts at byte 2048, the place the failures below name.
  const std::string good = TarMember("s/0000.bmp", bmp) + TarMember("s/0000.cls", "1");
  // A sample under another key, then the end blocks. When "sample 9" appears in a list, the reader
  // has found its way past the fault before it; when it is absent, reading stopped there.
  const std::string tail = TarMember("s/0009.bmp", bmp) + TarMember("s/0009.cls", "9") + TarEnd();
  std::string badChecksum = TarMember("s/0001.bmp", bmp);
  // The name is changed after TarMember has made the header, so the stored checksum no longer fits
  // while the rest of the header stays well formed.
  badChecksum[0] = 'S';
  const std::string junk = "BM not a picture";
  // A fault within one sample leaves the headers readable, so that sample fails and sample 9 is
  // still read. A fault in the archive itself is the last item. If it strikes where a header
  // should be, sample 1 is lost too, since more of its members might have followed. If it strikes
  // inside s/0001.bmp, that new key has already closed sample 1, which is kept. The places are
  // sums: 2048 + 612 = 2660, of which 612 - 512 = 100 bytes are picture.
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
      // The sample being read when the archive breaks may have lost a member
      // (its label) to the break: the break is its failure.
      {"a header whose checksum does not match", Tar(good + badChecksum + tail),
       {"The archive's header at byte 2048 is not valid: its checksum does not match."}},
      {"a size field that is not a number", Tar(good + TarMember("s/0001.bmp", "", '0', "12x4") + tail),
       {"The archive's header at byte 2048 is not valid: its size field is not a size."}},
      {"a header that promises more than the archive holds", Tar(good + TarMember("s/0001.bmp", bmp).substr(0, 612)),
       {"sample 1", "The archive ends at byte 2660, within the member s/0001.bmp (100 of " +
                        std::to_string(bmp.size()) + " bytes)."}},
      {"an archive cut short within a member's padding", Tar(good + TarMember("s/0001.bmp", bmp).substr(0, 700)),
       {"sample 1", "The archive ends at byte 2748, within the padding of the member s/0001.bmp."}},
      {"an archive cut short in a header", Tar(good + TarMember("s/0001.bmp", bmp).substr(0, 100)),
       {"The archive ends at byte 2148, within a header (100 of 512 bytes)."}},
      {"an archive cut between a picture and its label", Tar(TarMember("s/0000.bmp", bmp)),
       {"The archive ends at byte 1024, without the two empty blocks that end it."}},
      {"a broken first header", Tar(badChecksum + tail),
       {"The archive's header at byte 0 is not valid: its checksum does not match."}},
      {"an archive without its end blocks", Tar(good),
       {"The archive ends at byte 2048, without the two empty blocks that end it."}},
      {"an archive with one of its end blocks", Tar(good + std::string(512, '\0')),
       {"The archive ends at byte 2560, within the two empty blocks that end it."}},
      {"an archive cut within its second end block", Tar(good + std::string(600, '\0')),
       {"The archive ends at byte 2648, within the two empty blocks that end it."}},
      {"a lone empty block before more members", Tar(good + std::string(512, '\0') + tail),
       {"The archive's empty block at byte 2048 is followed by more of it, not by the second empty block that ends "
        "an archive."}},
      {"an empty file", Tar(""), {"The archive ends at byte 0, without the two empty blocks that end it."}},
      {"an empty archive", Tar(TarEnd()), {}},
      {"an archive padded after its end, as tar writes it", Tar(good + TarEnd() + std::string(8192, '\0')),
       {"sample 1"}},
  });
}

// A sample's label, code and picture size, or a failure's reason.
std::vector<std::string> Described(ContainerReader& reader) {
  std::vector<std::string> items;
  while (std::optional<ContainerItem> item = reader.Next()) {
    if (const auto* sample = std::get_if<ContainerSample>(&*item)) {
      // The size is part of the text so that the test below can tell a picture put with the wrong
      // sample from the right one: its wide picture is 200x4, the others 5x4.
      const PictureSize size = SizeOf(sample->picture);
      // Label and code are separate fields with a blank between them. A sample with a label but no
      // code therefore shows two blanks before its size, as in "sample a  5x4".
      items.push_back("sample " + sample->label.value_or("(none)") + " " + sample->labelCode + " " +
                      std::to_string(size.width) + "x" + std::to_string(size.height));
    } else {
      items.push_back(std::get<FailedSample>(*item).reason);
    }
  }
  return items;
}

// A pax extended header giving a member's path.
std::string PaxPath(const std::string& path) {
  // The text after the length field, starting with the blank that parts them. The length has to
  // count the whole record, its own digits included, so it cannot be written until the rest is
  // known.
  const std::string record = " path=" + path + "\n";
  // A first estimate that takes the length to have two digits. It is needed only for its number of
  // digits, which the next line uses.
  std::string length = std::to_string(record.size() + 2);
  // For a path of 131 characters the record is 138 long. The estimate is 140, which has three
  // digits, so the length becomes 138 + 3 = 141.
  length = std::to_string(record.size() + length.size());
  // Type x marks a header that applies to the member after it, so the result has to be placed
  // directly before the member it names.
  return TarMember("././@PaxHeader", length + record, 'x');
}

TEST(BrokenContainers, TarCutAtEveryByte) {
  // A shard as tar writes it: labels of each kind, long names in pax headers,
  // the end blocks and the zeros that pad the archive to a whole record.
  const std::string bmp = EncodeBitmapFile(GreyBitmap(5, 4, kLevels));
  const std::string wide = EncodeBitmapFile(GreyBitmap(200, 4, StrokeLevels(200, 4, 3)));  // data past a block
  // At 127 characters this is longer than the 100 bytes a tar header has for a name. Both members
  // of the sample get a pax header with this same stem, so that they still share one key.
  const std::string deep = "s/" + std::string(120, 'd') + "/0001";
  std::string shard = TarMember("s/0000.bmp", bmp) + TarMember("s/0000.cls", "7") + PaxPath(deep + ".bmp") +
                      TarMember("s/0001.bmp", wide) + PaxPath(deep + ".txt") + TarMember("s/0001.txt", "永\n") +
                      TarMember("s/0002.bmp", bmp) + TarMember("s/0002.json", "{\"label\": \"a\"}") + TarEnd();
  // Taken before the padding is added: it is the first cut that leaves both end blocks whole.
  const std::size_t end = shard.size();
  // Rounds up to a multiple of 10240: a size of 10241 becomes 20480, and 10240 stays as it is.
  shard.resize((end + 10239) / 10240 * 10240, '\0');
  // The second pair of brackets calls the factory. The reader it returns lasts until the end of
  // this statement, long enough for Described to read it through.
  const std::vector<std::string> whole = Described(*Tar(shard)());
  // Each cut is measured against this list, so the test stops here if the uncut shard reads
  // wrongly. The line break after the text label is gone, and only the .cls label gives a code.
  ASSERT_EQ(whole, (std::vector<std::string>{"sample 7 7 5x4", "sample 永  200x4", "sample a  5x4"}));

  for (std::size_t cut = 0; cut < shard.size(); ++cut) {
    SCOPED_TRACE("cut at byte " + std::to_string(cut));
    // The expected items stay empty because ItemsByRanges uses nothing but the factory; they are
    // not compared here.
    const Broken broken{"cut", Tar(shard.substr(0, cut)), {}};
    const std::vector<std::string> items = Described(*broken.reader());
    // From here on the cut takes away zeros after the end blocks and nothing else, so all samples
    // must be read without a failure. This includes the cut at exactly the end, which leaves no
    // padding.
    if (cut >= end) {
      EXPECT_EQ(items, whole);
      continue;
    }
    // The samples before the one the cut fell in, whole and labelled, then
    // that one's failure saying where the archive ends.
    ASSERT_FALSE(items.empty());
    // Besides limiting the count, this keeps the comparison below within the whole list, which is
    // walked one entry for each item before the last.
    ASSERT_LE(items.size(), whole.size());
    EXPECT_TRUE(std::equal(items.begin(), items.end() - 1, whole.begin()));
    // The comma belongs to the text looked for, so that a cut at byte 12 is not satisfied by a
    // message about byte 120.
    EXPECT_TRUE(items.back().starts_with("The archive ends at byte " + std::to_string(cut) + ", ")) << items.back();
    // This compares with Items and not with the list above, because ItemsByRanges writes its text
    // in the form Items uses, without label or size.
    EXPECT_EQ(ItemsByRanges(broken, 2), Items(*broken.reader())) << "read in ranges";
  }
}

}  // namespace
}  // namespace charcell
