// A batch worker's files read together must give, file by file, what
// reading each alone gives: the same bytes, and for anything that is no
// plain readable file the same failure, however the files are read.

#include "engine/pictures_fixtures.h"
#include "platform/Failure.h"
#include "platform/FileBatchReader.h"
#include "platform/FileBuffer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace charcell {
namespace {

using testing::WriteFileBytes;

// The room a file is first read into alone, and the most a file read in a
// batch may hold.
constexpr std::size_t kRoom = std::size_t{256} << 10;
constexpr std::size_t kSmall = FileBatchReader::kSmallFileBytes;

// A file's content, or everything its failure carries.
struct Outcome {
  std::string bytes;
  bool failed = false;
  std::string message;
  FailureKind kind = FailureKind::Other;
  std::string path;
  int systemError = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  if (!outcome.failed) return out << outcome.bytes.size() << " bytes";
  return out << "failure \"" << outcome.message << "\" kind " << static_cast<int>(outcome.kind) << " path \""
             << outcome.path << "\" errno " << outcome.systemError;
}

Outcome OutcomeOf(const std::function<std::string_view()>& read) {
  Outcome outcome;
  try {
    outcome.bytes = read();
  } catch (const Failure& failure) {
    outcome = {{}, true, failure.what(), failure.Kind(), failure.Path(), failure.SystemError()};
  }
  return outcome;
}

std::string BytesOf(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
  return bytes;
}

// A file of the table, and whether a fresh reader's batched read gives it
// (rather than reading it alone when asked).
struct TableFile {
  std::string path;
  bool inBatch;
};

class FileBatchReaderTest : public testing::PictureFolder {
 protected:
  ~FileBatchReaderTest() override {
    if (writer_ >= 0) ::close(writer_);
  }

  // Every kind of file a batch may be given, mixed, the plain small ones
  // between the odd ones so that a failure cannot hide a neighbour's read.
  std::vector<TableFile> MakeTable() { return MakeTable(dir_); }
  std::vector<TableFile> MakeTable(const std::filesystem::path& dir) {
    const auto Path = [&](const std::string& name) { return (dir / name).string(); };
    const auto Write = [&](const std::string& name, const std::string& bytes) {
      WriteFileBytes(dir / name, bytes);
      return Path(name);
    };
    std::filesystem::create_directory(dir / "folder.bmp");
    ::mkfifo(Path("pipe.bmp").c_str(), 0600);
    // A pipe whose writer has put bytes into it: read, it would give them.
    ::mkfifo(Path("full pipe.bmp").c_str(), 0600);
    writer_ = ::open(Path("full pipe.bmp").c_str(), O_RDWR | O_NONBLOCK);
    EXPECT_GE(writer_, 0);
    EXPECT_EQ(::write(writer_, "BM", 2), 2);
    std::filesystem::create_symlink(dir / "nowhere.bmp", dir / "dangling.bmp");
    std::filesystem::create_symlink(dir / "small.bmp", dir / "link.bmp");
    // Longer than any path the system takes: refused before it is looked up.
    std::string tooLong = dir.string();
    while (tooLong.size() <= 4096) tooLong += "/deeper";
    return {
        {Write("empty.bmp", ""), false},
        {Write("one.bmp", BytesOf(1, 'a')), true},
        {Path("missing.bmp"), false},
        {Write("small.bmp", BytesOf(3000, 'b')), true},
        {Path("folder.bmp"), false},
        {Write("below the small size.bmp", BytesOf(kSmall - 1, 'm')), true},
        {Write("the small size.bmp", BytesOf(kSmall, 'n')), false},
        {Write("below the room.bmp", BytesOf(kRoom - 1, 'c')), false},
        {Path("pipe.bmp"), false},
        {Write("the room.bmp", BytesOf(kRoom, 'd')), false},
        {Path("full pipe.bmp"), false},
        {Write("over the room.bmp", BytesOf(kRoom + 1, 'e')), false},
        {Path("dangling.bmp"), false},
        {Path("link.bmp"), true},
        {Write("large.bmp", BytesOf(5'000'000, 'f')), false},
        {"/dev/null", false},
        {Write("grows.bmp", BytesOf(100, 'g')), true},
        {"/dev/zero", false},
        {Write("shrinks.bmp", BytesOf(3 * kRoom, 'h')), false},
        {tooLong + "/x.bmp", false},
        {Write("last.bmp", BytesOf(77, 'i')), true},
    };
  }

  // Reads the table's files with `reader` and checks each against reading
  // it alone; with `eachAlone`, no file may have come in a batch.
  static void ExpectAsReadAlone(FileBatchReader& reader, const std::vector<TableFile>& table, bool eachAlone,
                                const std::string& round) {
    std::vector<std::string> paths;
    for (const TableFile& file : table) paths.push_back(file.path);
    reader.Read(paths);
    for (std::size_t i = 0; i < table.size(); ++i) {
      FileBuffer alone;
      const Outcome expected = OutcomeOf([&] { return ReadFileInto(table[i].path, alone); });
      EXPECT_EQ(OutcomeOf([&] { return reader.Content(i); }), expected) << round << ": " << table[i].path;
      if (eachAlone) {
        EXPECT_FALSE(reader.ReadInBatch(i)) << round << ": " << table[i].path;
      }
    }
  }

  // Every file again, the growing one now beyond its room and the shrinking
  // one small, into the buffers the first round left.
  void ChangeSizes(const std::filesystem::path& dir) {
    WriteFileBytes(dir / "grows.bmp", BytesOf(3 * kRoom, 'j'));
    WriteFileBytes(dir / "shrinks.bmp", BytesOf(10, 'k'));
  }

  void ExpectTableAsReadAlone(const std::filesystem::path& dir);

  int writer_ = -1;
};

// Reads the table in `dir` all in one request, and three files a request
// (more than one holds), then again with sizes changed.
void FileBatchReaderTest::ExpectTableAsReadAlone(const std::filesystem::path& dir) {
  const std::vector<TableFile> table = MakeTable(dir);
  for (const std::size_t filesARequest : {std::size_t{64}, std::size_t{3}}) {
    const std::string requests = std::to_string(filesARequest) + " files a request in " + dir.string();
    FileBatchReader reader(filesARequest);
    ExpectAsReadAlone(reader, table, false, requests);
    if (!reader.WhyReadAlone().empty()) GTEST_SKIP() << "No io_uring ring here (" << reader.WhyReadAlone()
                                                     << "); each file is read alone, as the next test checks.";
    // In one request every small file comes in the batch; in several, a
    // request after one of mostly large files is read alone (as the last
    // test here checks).
    for (std::size_t i = 0; i < table.size() && filesARequest == 64; ++i)
      EXPECT_EQ(reader.ReadInBatch(i), table[i].inBatch) << requests << ": " << table[i].path;
    ChangeSizes(dir);
    ExpectAsReadAlone(reader, table, false, requests + ", sizes changed");
    WriteFileBytes(dir / "grows.bmp", BytesOf(100, 'g'));
    WriteFileBytes(dir / "shrinks.bmp", BytesOf(3 * kRoom, 'h'));
  }
}

TEST_F(FileBatchReaderTest, FilesReadTogetherGiveWhatReadingEachAloneGives) { ExpectTableAsReadAlone(dir_); }

// On tmpfs the ring would hand each read to a kernel thread, and the small
// files are read with one call each instead, between the ring's opens and
// closes: still in the batch, with what reading each alone gives.
TEST_F(FileBatchReaderTest, OnAFilesystemTheRingReadsThroughAThreadTheFilesAreStillReadAlike) {
  struct statfs system {};
  if (::statfs("/dev/shm", &system) != 0 || system.f_type != TMPFS_MAGIC)
    GTEST_SKIP() << "No tmpfs at /dev/shm here.";
  struct Folder {
    std::filesystem::path path = "/dev/shm/charcell-" + std::to_string(::getpid()) + "-batch-reader";
    Folder() {
      std::filesystem::remove_all(path);
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } folder;
  ExpectTableAsReadAlone(folder.path);
}

// Where the ring cannot be had (here one with more entries than the kernel
// gives any ring), or reading alone is asked for, every file is read alone.
TEST_F(FileBatchReaderTest, WithoutARingEachFileIsReadAloneWithTheSameOutcome) {
  const std::vector<TableFile> table = MakeTable();
  struct Case {
    const char* name;
    std::size_t filesARequest;
    FileReads reads;
  };
  const Case cases[] = {
      {"a ring the kernel refuses", std::size_t{1} << 20, FileReads::Batched},
      {"reading alone asked for", 16, FileReads::Single},
  };
  for (const auto& [name, filesARequest, reads] : cases) {
    FileBatchReader reader(filesARequest, reads);
    ExpectAsReadAlone(reader, table, true, name);
    EXPECT_NE(reader.WhyReadAlone(), "") << name;
    ChangeSizes(dir_);
    ExpectAsReadAlone(reader, table, true, std::string(name) + ", sizes changed");
    Write("grows.bmp", BytesOf(100, 'g'));
    Write("shrinks.bmp", BytesOf(3 * kRoom, 'h'));
  }
}

TEST_F(FileBatchReaderTest, AFileWithoutReadPermissionFailsAsReadingItAloneDoes) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files whatever their permissions: no unreadable file can be made";
  const std::string locked = Write("locked.bmp", BytesOf(500, 'l'));
  ::chmod(locked.c_str(), 0);
  const std::vector<TableFile> table = {
      {Write("before.bmp", "BM before"), true}, {locked, false}, {Write("after.bmp", "BM after"), true}};
  for (const FileReads reads : {FileReads::Batched, FileReads::Single}) {
    FileBatchReader reader(16, reads);
    ExpectAsReadAlone(reader, table, false, reads == FileReads::Batched ? "batched" : "alone");
    EXPECT_FALSE(reader.ReadInBatch(1));
    EXPECT_EQ(OutcomeOf([&] { return reader.Content(1); }).systemError, EACCES);
  }
}

// A worker whose files are large reads them alone, where the ring would
// save little and a request's worth of them would leave the cache; once
// most files of a request are small again, the next request is batched.
TEST_F(FileBatchReaderTest, AfterMostlyLargeFilesTheNextRequestIsReadAlone) {
  const std::string small = BytesOf(2000, 's'), large = BytesOf(100'000, 'L');
  // Four a request; which files of each are small.
  const std::vector<std::vector<bool>> requests = {{false, false, false, false},
                                                   {false, false, false, true},
                                                   {true, true, true, false},
                                                   {true, false, true, false}};
  std::vector<std::string> paths;
  for (std::size_t r = 0; r < requests.size(); ++r)
    for (std::size_t f = 0; f < 4; ++f)
      paths.push_back(
          Write("r" + std::to_string(r) + "f" + std::to_string(f) + ".bmp", requests[r][f] ? small : large));
  FileBatchReader reader(4);
  reader.Read(paths);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const bool isSmall = requests[i / 4][i % 4];
    EXPECT_EQ(reader.Content(i), isSmall ? small : large) << paths[i];
    if (!reader.WhyReadAlone().empty()) GTEST_SKIP() << "No io_uring ring here (" << reader.WhyReadAlone() << ")";
    // The first request is batched, but holds no small file; the second
    // and third follow requests of mostly large files; the fourth one of
    // mostly small ones.
    EXPECT_EQ(reader.ReadInBatch(i), isSmall && i / 4 == 3) << paths[i];
  }
}

}  // namespace
}  // namespace charcell
