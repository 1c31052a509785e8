#pragma once

#include "platform/GreyLevels.h"

#include <cstddef>
#include <optional>
#include <string>
#include <variant>

namespace charcell {

// The files that hold many samples, each a picture of one character with its
// label, told apart by their names:
enum class ContainerFormat {
  Gnt,    // *.gnt: CASIA's handwriting sets
  Idx,    // *-idx3-ubyte, *.idx3-ubyte, each also gzipped (.gz): the MNIST family
  Etl8B,  // names starting ETL8B, ETL9B, ETL8G, ETL9G: the ETL character database
  Etl9B,
  Etl8G,
  Etl9G,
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
};

// A sample that could not be read, with the reason why.
struct FailedSample {
  std::size_t index = 0;
  std::string reason;
};

using ContainerItem = std::variant<ContainerSample, FailedSample>;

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

  // The next item, or nothing once the container is done.
  std::optional<ContainerItem> Next();

 protected:
  // The next item (its index is set by Next), or nothing at the end. A
  // Failure thrown here is the failure of that sample and ends the reading.
  virtual std::optional<ContainerItem> ReadItem() = 0;

 private:
  std::size_t next_ = 0;
  bool ended_ = false;
};

}  // namespace charcell
