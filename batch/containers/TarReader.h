#pragma once

#include "batch/containers/ByteStream.h"
#include "batch/containers/Containers.h"
#include "batch/containers/TextDecoder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace charcell {

// A tar shard (POSIX ustar, GNU long names, pax paths and sizes): members
// one after another, those in a row with the same key (the name up to its
// first dot after the last slash) one sample. A sample is one picture of any
// kind the batch reads, decoded by its extension as a file of that name
// would be, and at most one label of each kind: text in "KEY.txt" (UTF-8, its
// line ends dropped), a class number in "KEY.cls" (the code too), or
// {"label": ...} in "KEY.json"; the first of these there is gives the label.
// A sample without a picture, with two, or with a member that is not a
// regular file or a label that does not read fails. The archive is whole
// blocks of 512 bytes, a member's data padded to a block, ended by two empty
// blocks; one cut short anywhere, or a header that is not one, ends the
// reading with the failure of the sample being read, whose members may not
// all have been reached. Folders are passed over.
class TarReader final : public ContainerReader {
 public:
  explicit TarReader(std::unique_ptr<ByteStream> stream);

 protected:
  std::optional<ContainerItem> ReadItem() override { return Item(true); }
  std::optional<ContainerItem> PassItem() override { return Item(false); }

 private:
  struct Header {
    std::string name;
    std::uint64_t size = 0;
    char type = '0';
  };
  struct Sample;

  // With `picture` false the picture member is read but not decoded.
  std::optional<ContainerItem> Item(bool picture);

  // The next member's header with its extended headers applied; nothing at
  // the end of the archive.
  std::optional<Header> NextHeader();
  void AddMember(Sample& sample, const Header& header);
  ContainerItem Finish(const Sample& sample, bool picture);
  // Reads a member's data (its padding passed over); throws when cut short.
  std::string ReadData(const Header& header);
  void SkipData(const Header& header);
  void SkipPadding(const Header& header);
  std::size_t ReadBlock(std::uint8_t* block);
  // The start of the failure of an archive cut short: where it ends.
  std::string EndsHere() const;

  std::unique_ptr<ByteStream> stream_;
  std::uint64_t offset_ = 0;  // of the next byte, for the messages
  std::optional<Header> pending_;  // the first member of the next sample, its data not yet read
  bool ended_ = false;
  TextDecoder utf8_;
};

}  // namespace charcell
