#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace charcell {

// A file's bytes front to back, a buffer at a time, so that a container of
// any size costs no more memory than its buffer and the sample in hand.
class ByteStream {
 public:
  virtual ~ByteStream() = default;

  // Fills `into` as far as the stream goes: fewer bytes only at its end. A
  // read error throws a Failure with the path and the system's message.
  virtual std::size_t Read(std::span<std::uint8_t> into) = 0;

  // Passes over `count` bytes; fewer only at the end. Returns how many.
  virtual std::uint64_t Skip(std::uint64_t count);

  // The offset of the next byte Read gives, from the start of the file (of
  // its contents, for a compressed file).
  virtual std::uint64_t Position() const = 0;

  // Reads on from `offset`, a Position the stream gave before. A compressed
  // file is read through from its start to get there. Throws a Failure as
  // Read does.
  virtual void Seek(std::uint64_t offset) = 0;

  // How many bytes the stream holds, where that is known without reading it
  // through (not for a compressed file). Throws a Failure as Read does.
  virtual std::optional<std::uint64_t> Length() const { return std::nullopt; }
};

// The file at `path`, through zlib when its name ends in ".gz", named `name`
// in the failures: the path as the user gave it, where the file is read
// elsewhere than that leads. A missing file, a folder or a file that cannot
// be read gives "Cannot open file %s".
std::unique_ptr<ByteStream> OpenFileStream(const std::string& path, const std::string& name);

// Bytes in memory, kept by the stream.
std::unique_ptr<ByteStream> MemoryStream(std::string bytes);

}  // namespace charcell
