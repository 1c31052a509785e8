#pragma once

#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace charcell {

// The pictures named by the inputs, one at a time, in a stable order: files as
// given, folders searched recursively in name order (only picture files), "-"
// a list of paths on the given stream, one a line, each a file or a folder. Folders are read as they
// are reached, so a long list is never held whole.
struct InputPicture {
  std::string path;
  // Where its feature files go below the output folder: the path below the
  // input folder it was found in, or the file's own name, without extension.
  std::string name;
};

class BatchInputs {
 public:
  BatchInputs(std::vector<std::string> inputs, std::istream& standardInput);

  std::optional<InputPicture> Next();

  // Counts what Next would return without consuming it; nothing when a list
  // comes from the stream (it can be read only once).
  std::optional<std::size_t> CountAhead() const;

  // Whether a file name looks like a picture: the window's own kinds
  // (metafiles too, which are then reported as failed) and what Qt's image
  // readers decode.
  bool LooksLikePicture(const std::filesystem::path& path) const;

 private:
  struct Folder {
    std::filesystem::path root;                  // the input folder it lies in
    std::vector<std::filesystem::path> entries;  // sorted by name
    std::size_t next = 0;
  };
  void Enter(const std::filesystem::path& folder, const std::filesystem::path& root);
  // A path named on the command line or in a list: a file is a picture, a
  // folder is entered and searched.
  std::optional<InputPicture> Named(const std::string& input);

  std::vector<std::string> inputs_;
  std::size_t nextInput_ = 0;
  std::istream& standardInput_;
  bool readingStandardInput_ = false;
  std::vector<Folder> folders_;
  std::vector<std::string> qtExtensions_;  // what Qt's readers decode: lower case, no dot
};

}  // namespace charcell
