#pragma once

#include "platform/Failure.h"

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace charcell {

// A write of the records that did not go through: a full disk, a closed pipe.
class OutputFailure : public Failure {
 public:
  OutputFailure(const std::string& message, const std::string& path, int systemError, bool closedPipe)
      : Failure(message, FailureKind::WriteFailed, path, systemError), closedPipe(closedPipe) {}
  const bool closedPipe;  // the reader has gone (`| head`): not worth a word
};

// Where one kind of record goes: standard output ("-") or a file, every write
// checked, so that records lost on the way end the run instead of passing
// for a good one.
class RecordOutput {
 public:
  // Creates the file (or, with append, adds to its end); throws Failure when
  // it cannot be opened.
  RecordOutput(const std::string& name, std::ostream& standardOutput, bool append = false);

  // Throws OutputFailure.
  void Write(std::string_view text);
  void Flush();

 private:
  [[noreturn]] void Fail();

  std::string name_;
  std::string where_;
  std::unique_ptr<std::ofstream> file_;
  std::ostream* stream_;
};

}  // namespace charcell
