#include "platform/FileRing.h"

#include <fcntl.h>
#include <liburing.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace charcell {

struct FileRing::Ring {
  io_uring ring{};
  bool made = false;     // by the kernel, and so to be given back
  std::vector<int> fds;  // of the files being read, -1 for one that did not open
  // For each filesystem met, by its device, whether the ring reads from it.
  std::vector<std::pair<dev_t, bool>> readsFrom;
  ~Ring() {
    if (made) io_uring_queue_exit(&ring);
  }
  bool ReadsFrom(dev_t device, int fd);
};

namespace {

// The completion of a close, whose result nobody needs: a file opened for
// reading has nothing to lose when it is closed.
constexpr std::uint64_t kClosed = std::numeric_limits<std::uint64_t>::max();

// The bytes one read asks for: the room, within what a request can say.
unsigned Length(const RingRead& read) {
  return static_cast<unsigned>(std::min<std::size_t>(read.room, std::numeric_limits<unsigned>::max()));
}

// How far the kernel got with the requests of a submission.
enum class Completion {
  Done,      // every request completed
  NotTaken,  // the kernel took none of them
  Lost,      // the ring failed while they ran: what they did is not known
};

// Hands the kernel every request queued and takes `count` completions. With
// SUBMIT_ALL one submission takes every request or, failing, none.
template <typename Take>
Completion Complete(io_uring& ring, unsigned count, const Take& take) {
  for (unsigned submitted = 0; submitted < count;) {
    const int sent = io_uring_submit(&ring);
    if (sent == -EINTR) continue;
    if (sent <= 0) return submitted == 0 ? Completion::NotTaken : Completion::Lost;
    submitted += static_cast<unsigned>(sent);
  }
  for (unsigned seen = 0; seen < count;) {
    io_uring_cqe* completion = nullptr;
    const int waited = io_uring_wait_cqe(&ring, &completion);
    if (waited == -EINTR) continue;
    if (waited < 0) return Completion::Lost;
    take(io_uring_cqe_get_data64(completion), completion->res);
    io_uring_cqe_seen(&ring, completion);
    ++seen;
  }
  return Completion::Done;
}

// Whether the file's filesystem lets io_uring read cached pages without a
// kernel thread's help: for the others (tmpfs, overlayfs, network and FUSE
// filesystems) every read is handed to a worker thread, and a window read
// together took half as long again as its files read alone.
bool ReadsFromCacheAtOnce(int fd) {
  struct statfs system {};
  if (::fstatfs(fd, &system) != 0) return false;
  switch (static_cast<unsigned long>(system.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool FileRing::Ring::ReadsFrom(dev_t device, int fd) {
  for (const auto& [known, reads] : readsFrom)
    if (known == device) return reads;
  const bool reads = ReadsFromCacheAtOnce(fd);
  readsFrom.emplace_back(device, reads);
  return reads;
}

std::unique_ptr<FileRing> FileRing::Create(std::size_t files, int& error) {
  // Opening the files takes a request each; reading and closing, two.
  // SUBMIT_ALL: a request the kernel refuses outright (a path longer than
  // the system's limit) fails alone, instead of leaving those after it
  // queued for the next submission.
  const std::size_t entries = 2 * files;
  auto ring = std::make_unique<Ring>();
  error = entries > std::numeric_limits<unsigned>::max()
              ? EINVAL
              : -io_uring_queue_init(static_cast<unsigned>(entries), &ring->ring, IORING_SETUP_SUBMIT_ALL);
  if (error != 0) return nullptr;
  ring->made = true;
  ring->fds.resize(files);
  return std::unique_ptr<FileRing>(new FileRing(std::move(ring), files));
}

FileRing::FileRing(std::unique_ptr<Ring> ring, std::size_t files) : ring_(std::move(ring)), files_(files) {}

FileRing::~FileRing() = default;

bool FileRing::Read(std::span<RingRead> reads) {
  for (std::size_t first = 0; first < reads.size(); first += files_)
    if (!ReadAtOnce(reads.subspan(first, std::min(files_, reads.size() - first)))) return false;
  return true;
}

bool FileRing::ReadAtOnce(std::span<RingRead> reads) {
  io_uring& ring = ring_->ring;
  std::vector<int>& fds = ring_->fds;
  const auto count = static_cast<unsigned>(reads.size());
  // Opened without blocking, as a single file is: a named pipe with no
  // writer must not hold the worker.
  for (unsigned i = 0; i < count; ++i) {
    reads[i].size.reset();
    fds[i] = -1;
    io_uring_sqe* open = io_uring_get_sqe(&ring);
    io_uring_prep_openat(open, AT_FDCWD, reads[i].path, O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
    io_uring_sqe_set_data64(open, i);
  }
  if (Complete(ring, count, [&](std::uint64_t i, int result) { fds[i] = result; }) != Completion::Done) return false;

  // Only a regular file is read here. The kernel would wait on a pipe, a
  // socket or a terminal for bytes that may never come, where a single
  // file's pread is refused at once; so each file is asked what it is
  // before its read is queued, on the descriptor it will be read through.
  // A file as large as the room would fill it, and is read as a single one.
  unsigned queued = 0;
  for (unsigned i = 0; i < count; ++i) {
    if (fds[i] < 0) continue;
    struct stat status {};
    const bool small = ::fstat(fds[i], &status) == 0 && S_ISREG(status.st_mode) &&
                       static_cast<std::uint64_t>(status.st_size) < Length(reads[i]);
    if (small && !ring_->ReadsFrom(status.st_dev, fds[i])) {
      // The ring would hand this read to a kernel thread and wait for it:
      // one read here is cheaper, and gives what the ring's read would.
      ssize_t got;
      do got = ::read(fds[i], reads[i].data, Length(reads[i]));
      while (got < 0 && errno == EINTR);
      if (got > 0 && static_cast<std::size_t>(got) < Length(reads[i])) reads[i].size = static_cast<std::size_t>(got);
    } else if (small) {
      io_uring_sqe* read = io_uring_get_sqe(&ring);
      io_uring_prep_read(read, fds[i], reads[i].data, Length(reads[i]), 0);
      // A short read, which every read of a file smaller than its room is,
      // ends a soft link; the close must come after the read whatever it gave.
      read->flags |= IOSQE_IO_HARDLINK;
      io_uring_sqe_set_data64(read, i);
      ++queued;
    }
    io_uring_sqe* close = io_uring_get_sqe(&ring);
    io_uring_prep_close(close, fds[i]);
    io_uring_sqe_set_data64(close, kClosed);
    ++queued;
  }
  const Completion done = Complete(ring, queued, [&](std::uint64_t i, int result) {
    if (i != kClosed && result > 0 && static_cast<unsigned>(result) < Length(reads[i])) reads[i].size = result;
  });
  // Descriptors the kernel never took are closed here; those of a ring that
  // failed on its way are left open rather than risk closing another
  // thread's file that has come to have the same number.
  if (done == Completion::NotTaken)
    for (unsigned i = 0; i < count; ++i)
      if (fds[i] >= 0) ::close(fds[i]);
  return done == Completion::Done;
}

}  // namespace charcell
