#include "engine/pictures_fixtures.h"
#include "platform/BitmapFile.h"
#include "platform/Failure.h"
#include "platform/FileBuffer.h"
#include "platform/JpegCodec.h"
#include "platform/PictureFile.h"
#include "platform/PictureLimits.h"
#include "support/ProgressiveJpeg.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

namespace charcell {
namespace {

using testing::PatternPicture;
using testing::PictureFolder;

std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "(no failure)";
}

// The failure an action throws, or a Failure saying there was none.
Failure FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure;
  }
  return Failure("(no failure)");
}

using PictureFileTest = PictureFolder;

TEST_F(PictureFileTest, ReadsAFileWholeAndRefusesWhatIsNoReadableFile) {
  const std::string bytes("\0\1\2BM\xFF", 6);
  EXPECT_EQ(ReadFileBytes(Write("plain.bin", bytes)), bytes);
  EXPECT_EQ(ReadFileBytes(Write("empty.bmp", "")), "");

  // Each refusal names the file and says why, and carries what a front end
  // needs to answer it without reading the message.
  std::filesystem::create_directory(dir_ / "folder.bmp");
  ::mkfifo(Path("pipe.bmp").c_str(), 0600);
  const struct {
    std::string path;
    int systemError;
    std::string reason;
  } refused[] = {
      {Path("missing.bmp"), ENOENT, ": No such file or directory"},
      {Path("folder.bmp"), EISDIR, ": Is a directory"},
      {std::string(), ENOENT, ": No such file or directory"},
      {Path("missing/a.bmp"), ENOENT, ": No such file or directory"},
      {Path("pipe.bmp"), 0, ": not a regular file"},
  };
  for (const auto& [path, systemError, reason] : refused) {
    const Failure failure = FailureOf([&] { ReadFileBytes(path); });
    EXPECT_EQ(std::string(failure.what()), "Cannot open file " + path + reason);
    EXPECT_EQ(failure.Kind(), FailureKind::CannotRead) << path;
    EXPECT_EQ(failure.Path(), path);
    EXPECT_EQ(failure.SystemError(), systemError) << path;
  }
}

TEST_F(PictureFileTest, AFileWithoutReadPermissionCannotBeOpened) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files whatever their permissions";
  const std::string path = Write("locked.bmp", EncodeBitmapFile(PatternPicture(2, 2)));
  ::chmod(path.c_str(), 0);
  const Failure failure = FailureOf([&] { ReadFileBytes(path); });
  EXPECT_EQ(std::string(failure.what()), "Cannot open file " + path + ": Permission denied");
  EXPECT_EQ(failure.SystemError(), EACCES);
}

// One buffer reads file after file, as a batch worker's does: each file's
// bytes come out whole whatever the one before left in the buffer (larger,
// smaller, exactly its room, a byte over it), and what is no regular file is
// refused as ReadFileBytes refuses it, a pipe even while it holds bytes.
TEST_F(PictureFileTest, AReusedBufferReadsEachFileWholeAndRefusesAsReadingAFileDoes) {
  const auto bytesOf = [](std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
    return bytes;
  };
  const std::size_t sizes[] = {115'254, 0, 1, 262'143, 262'144, 262'145, 3'000'000, 10, 524'288, 115'254};
  FileBuffer buffer;
  char seed = 'a';
  for (const std::size_t size : sizes) {
    const std::string bytes = bytesOf(size, seed++);
    const std::string path = Write("file" + std::to_string(size) + ".bmp", bytes);
    EXPECT_EQ(ReadFileInto(path, buffer), bytes) << size << " bytes";
  }

  std::filesystem::create_directory(dir_ / "folder.bmp");
  ::mkfifo(Path("pipe.bmp").c_str(), 0600);
  ::mkfifo(Path("full pipe.bmp").c_str(), 0600);
  // A writer that has put bytes into the pipe before it is read.
  const int writer = ::open(Path("full pipe.bmp").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "BM", 2), 2);
  const struct {
    std::string path;
    int systemError;
    std::string reason;
  } refused[] = {
      {Path("missing.bmp"), ENOENT, ": No such file or directory"},
      {Path("folder.bmp"), EISDIR, ": Is a directory"},
      {Path("pipe.bmp"), 0, ": not a regular file"},
      {Path("full pipe.bmp"), 0, ": not a regular file"},
      {"/dev/null", 0, ": not a regular file"},
      {"/dev/zero", 0, ": not a regular file"},
  };
  for (const auto& [path, systemError, reason] : refused) {
    const Failure failure = FailureOf([&] { ReadFileInto(path, buffer); });
    EXPECT_EQ(std::string(failure.what()), "Cannot open file " + path + reason);
    EXPECT_EQ(failure.Kind(), FailureKind::CannotRead) << path;
    EXPECT_EQ(failure.SystemError(), systemError) << path;
  }
  ::close(writer);
  // The buffer still reads a file after the refusals.
  EXPECT_EQ(ReadFileInto(Write("after.bmp", "BM after"), buffer), "BM after");
}

// A file beyond the reader's limit is refused after its first buffer's worth,
// never read to its end (a sparse file here, of 256 MB and a byte).
TEST_F(PictureFileTest, AFileBeyondTheLimitIsRefusedWithoutBeingRead) {
  const std::string path = Write("huge.bmp", "BM");
  std::filesystem::resize_file(path, (std::uintmax_t{256} << 20) + 1);
  FileBuffer buffer;
  for (const auto& read : std::initializer_list<std::function<void()>>{[&] { ReadFileInto(path, buffer); },
                                                                       [&] { ReadFileBytes(path); }})
    EXPECT_EQ(MessageOf(read), "The file " + path + " is too large to be opened as a picture.");
  EXPECT_LE(buffer.Capacity(), std::size_t{16} << 20);
}

TEST(PictureKind, FollowsTheExtensionWithoutRegardToCase) {
  const std::pair<const char*, PictureKind> known[] = {
      {"/a/b.bmp", PictureKind::Bitmap}, {"/a/B.BMP", PictureKind::Bitmap},
      {"x.jpg", PictureKind::Jpeg},      {"x.JpEg", PictureKind::Jpeg},
      {"x.ico", PictureKind::Icon},      {"x.emf", PictureKind::Metafile},
      {"x.WMF", PictureKind::Metafile},  {"/a.b/c.d.bmp", PictureKind::Bitmap},
  };
  for (const auto& [path, kind] : known) EXPECT_EQ(PictureKindOf(path), kind) << path;

  const std::pair<const char*, const char*> unknown[] = {
      {"/a/b.png", "Unknown picture file extension (.png)"},
      {"/a/b.Gif", "Unknown picture file extension (.Gif)"},
      {"/a/noextension", "Unknown picture file extension (.)"},
      {"/a.bmp/noextension", "Unknown picture file extension (.)"},
      {"/a/b.bmp.txt", "Unknown picture file extension (.txt)"},
  };
  for (const auto& [path, message] : unknown) {
    const Failure failure = FailureOf([&] { PictureKindOf(path); });
    EXPECT_EQ(std::string(failure.what()), message) << path;
    EXPECT_EQ(failure.Kind(), FailureKind::NotAPicture) << path;
  }
}

TEST_F(PictureFileTest, LoadsAnIconAs24BitAndRefusesMetafilesWithoutReadingThem) {
  QImage icon(16, 16, QImage::Format_RGB32);
  icon.fill(QColor(10, 200, 30));
  QImageWriter writer(QString::fromStdString(Path("small.ico")), "ico");
  ASSERT_TRUE(writer.write(icon)) << writer.errorString().toStdString();

  const Bitmap loaded = LoadPicture(Path("small.ico"), PictureKind::Icon);
  ASSERT_EQ(loaded.Width(), 16);
  ASSERT_EQ(loaded.Height(), 16);
  EXPECT_EQ(testing::PixelBytes(loaded, 7, 9), (std::vector<int>{30, 200, 10}));

  EXPECT_EQ(MessageOf([&] { LoadPicture(Write("broken.ico", "not an icon"), PictureKind::Icon); }),
            "Icon image is not valid");
  EXPECT_EQ(MessageOf([&] { LoadPicture(Path("absent.emf"), PictureKind::Metafile); }),
            "Metafile pictures (.emf, .wmf) cannot be shown by this program.");
}

// Qt's readers would take JPEG content under another name with no bound on
// its scans and fill a file cut short with grey.
TEST_F(PictureFileTest, JpegContentUnderAnyNameIsDecodedWithTheJpegDecodersLimits) {
  const std::string jpeg = EncodeJpeg(PatternPicture(20, 12));
  EXPECT_TRUE(LoadPictureOfAnyFormat(Write("photo.jfif", jpeg)) == DecodeJpeg(jpeg));
  EXPECT_EQ(MessageOf([&] { LoadPictureOfAnyFormat(Write("cut.jfif", jpeg.substr(0, jpeg.size() / 2))); }),
            "Premature end of JPEG file");
  EXPECT_EQ(MessageOf([&] { LoadPictureOfAnyFormat(Write("scans.png", testing::ProgressiveJpeg(kMaxJpegScans + 1))); }),
            "The JPEG picture has too many scans to open (more than " + std::to_string(kMaxJpegScans) + ").");
}

TEST_F(PictureFileTest, SavingIntoAMissingFolderFailsAndLeavesNoFile) {
  const std::string path = Path("no-such-folder/out.bmp");
  const Bitmap picture = PatternPicture(3, 3);
  for (const auto& save : {SaveBitmapPicture, SaveJpegPicture}) {
    const Failure failure = FailureOf([&] { save(path, picture); });
    EXPECT_EQ(std::string(failure.what()), "Cannot create file " + path + ": No such file or directory");
    EXPECT_EQ(failure.Kind(), FailureKind::WriteFailed);
    EXPECT_EQ(failure.SystemError(), ENOENT);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "no-such-folder"));
}

}  // namespace
}  // namespace charcell
