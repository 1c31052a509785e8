#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace charcell {

// Room for a file's bytes, kept from one file to the next by its owner (a
// batch worker reads thousands of files of about the same size), never
// filled with zeros before it is read into.
class FileBuffer {
 public:
  FileBuffer() = default;
  // Room to read into, not a value: a copy starts without any, and the room
  // is never handed from one owner to another.
  FileBuffer(const FileBuffer&) {}
  FileBuffer& operator=(const FileBuffer&) { return *this; }

  char* Data() { return data_.get(); }
  std::size_t Capacity() const { return capacity_; }
  // At least `bytes` of room, the bytes before `keep` kept as they were.
  void Reserve(std::size_t bytes, std::size_t keep);
  // Gives back the room of a file far larger than the usual ones.
  void Shrink();
  // The room a file is first read into: what a character-sized picture file
  // needs and then some, or what the last file left, if not far larger.
  void MakeRoomForAFile();

 private:
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
};

// The whole content of a regular file, read into the buffer, valid until its
// next use; the same bytes and failures as ReadFileBytes. Opens, reads and
// closes the file: it asks the system about the file (fstat) only when the
// read fails, finds nothing, or fills the room (a file that may be larger
// than the reader's limit).
std::string_view ReadFileInto(const std::string& path, FileBuffer& buffer);

// A file's whole content, asked for when it is needed: read then, or read
// earlier together with other files. Throws the failure of reading it.
using FileContent = std::function<std::string_view()>;

}  // namespace charcell
