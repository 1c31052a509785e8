#include "batch/RecordOutput.h"

#include <cerrno>

namespace charcell {

RecordOutput::RecordOutput(const std::string& name, std::ostream& standardOutput, bool append)
    : name_(name), where_(name == "-" ? "standard output" : name), stream_(&standardOutput) {
  if (name == "-") return;
  file_ = std::make_unique<std::ofstream>(name, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  if (!*file_) throw CannotCreateFile(name, errno);
  stream_ = file_.get();
}

void RecordOutput::Fail() {
  const int error = errno;  // of the write that failed, the last system call the stream made
  throw OutputFailure("Cannot write the records to " + where_ + ": " + SystemErrorText(error), name_, error,
                      error == EPIPE);
}

void RecordOutput::Write(std::string_view text) {
  stream_->write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!*stream_) Fail();
}

void RecordOutput::Flush() {
  stream_->flush();
  if (!*stream_) Fail();
}

}  // namespace charcell
