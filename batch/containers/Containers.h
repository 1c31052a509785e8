#pragma once

#include "platform/GreyLevels.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace charcell {

// The files that hold many samples, each a picture of one character with its
// label, told apart by their names:
enum class ContainerFormat {
  Gnt,    // *.gnt: CASIA's handwriting sets
  Idx,    // *-idx3-ubyte, *.idx3-ubyte, each also gzipped (.gz): the MNIST family
  Etl8B,  // the ETL character database's files as it ships them: ETL8B2C1 to ETL8B2C3,
  Etl9B,  // ETL9B_1 to ETL9B_5,
  Etl8G,  // ETL8G_01 to ETL8G_33,
  Etl9G,  // ETL9G_01 to ETL9G_50
  Tar,    // *.tar: shards of a picture and a label file a sample
};

// The format the file's name gives (the extensions compared without regard
// to case), or nothing for a file of one picture.
std::optional<ContainerFormat> ContainerFormatOf(const std::string& path);

inline bool IsContainer(const std::string& path) { return ContainerFormatOf(path).has_value(); }

// One sample read whole.
struct ContainerSample {
  std::size_t index = 0;             // in its container, from 0, failures counted
  std::optional<std::string> label;  // UTF-8; nothing when there is none or the code names no character
  std::string labelCode;             // as stored: "B0A1" (GNT tag), "3021" (JIS code), "7" (class); may be empty
  HeldPicture picture;               // grey levels or 24 bits a pixel, ink black on white paper
  // The number of the sample's class, where the container labels its samples
  // by number (IDX) rather than by character: a number to a learner, not text.
  std::optional<std::size_t> classNumber;
};

// A sample that could not be read, with the reason why.
struct FailedSample {
  std::size_t index = 0;
  std::string reason;
};

using ContainerItem = std::variant<ContainerSample, FailedSample>;

// The items [start, stop) of a container, and a place to begin reading for
// them: the item `from` (at most start) begins at byte `offset` of the file
// (of its contents, for a compressed one). Without an offset the reading
// begins at the front; the items before `start` are passed over either way.
struct SampleRange {
  std::size_t start = 0;
  std::size_t stop = 0;
  std::size_t from = 0;
  std::optional<std::uint64_t> offset;
};

// The samples of one container in file order, one at a time. A sample that
// cannot be read gives a failure and the reading goes on with the next where
// the file still shows where that starts; once the file's own structure is
// broken (a length field that disagrees with itself, a file cut short, a
// header that is not one) that failure is the last item, as nothing after it
// can be trusted to be where it seems. So the items number the samples the
// file holds, the broken one included, and none is shifted or dropped.
class ContainerReader {
 public:
  virtual ~ContainerReader() = default;

  // The next item, or nothing once the container (or the range) is done.
  std::optional<ContainerItem> Next();

  // Reads the whole container once, passing over its pictures, and cuts its
  // items into ranges of `samples` (the last may be shorter), each with the
  // place it begins where the format lets a reader be set there. The ranges
  // hold the items Next would give, the one that ends the reading included,
  // so that their records are the whole container's. Call on a fresh reader.
  std::vector<SampleRange> Split(std::size_t samples);

  // From here on gives only the items of `range`, numbered as in the whole
  // container; where the container ends before the range does (it shrank
  // since it was split), each item it no longer holds is a failure, so the
  // range still gives one item a sample. Call on a fresh reader, before Next.
  void Restrict(const SampleRange& range) { range_ = range; }

 protected:
  // The next item (its index is set by Next), or nothing at the end. A
  // Failure thrown here is the failure of that sample and ends the reading.
  virtual std::optional<ContainerItem> ReadItem() = 0;

  // As ReadItem, but a sample's picture may be left unread: the item stands
  // for it in the count. The same failures end the reading.
  virtual std::optional<ContainerItem> PassItem() { return ReadItem(); }

  // Where the next item begins, when the reader can be set there again.
  virtual std::optional<std::uint64_t> ItemOffset() const { return std::nullopt; }

  // Sets the reader at the item `index`, which begins at `offset` (as
  // ItemOffset gave it). Only called when ItemOffset gives offsets.
  virtual void SeekItem(std::size_t index, std::uint64_t offset);

 private:
  // The next item, read or passed over; a failure thrown is its item and ends
  // the reading.
  std::optional<ContainerItem> Take(bool pass);
  // Sets the reader at the start of its range.
  void EnterRange();
  // After the end of the reading, a failure for each item of the range the
  // container no longer holds.
  std::optional<ContainerItem> MissingFromRange();

  std::size_t next_ = 0;
  bool ended_ = false;
  std::optional<SampleRange> range_;
  bool rangeEntered_ = false;
};

}  // namespace charcell
