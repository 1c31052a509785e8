#include "platform/JpegCodec.h"

#include "platform/Failure.h"
#include "platform/PictureLimits.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

namespace charcell {
namespace {

constexpr int kQuality = 90;

// The library reports a fatal fault by calling error_exit, which must not
// return. It jumps back to the setjmp of the function that called into the
// library; those functions hold no C++ objects with destructors, so the jump
// skips no clean-up.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf resume;
  bool tooManyScans;  // set by the scan limit rather than by the library
};

[[noreturn]] void JumpBack(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->resume, 1);
}

// Data that ends early is a fault: the library would fill the rest of the
// picture with grey and measure that. Other warnings (stray bytes between
// segments, for example) are tolerated as the library does by default, and
// nothing is printed.
void FailAtEndOfData(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) info->err->error_exit(info);
}

// The library calls the progress monitor before it reads each row of blocks
// of the input, and a progressive file can repeat scans over the whole
// picture at will; counting them bounds the work a file of a few bytes can
// ask for.
void LimitScans(j_common_ptr info) {
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans) {
    reinterpret_cast<ErrorManager*>(info->err)->tooManyScans = true;
    info->err->error_exit(info);
  }
}

void InstallErrorManager(jpeg_common_struct* info, ErrorManager& errors) {
  info->err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JumpBack;
  errors.base.emit_message = FailAtEndOfData;
}

// "JPEG error #%d" with the message number, as the platform reports a decoder
// fault, followed by the library's own text, which says what is wrong with
// the file; for data that ends early that text alone.
Failure JpegError(jpeg_common_struct* info, const ErrorManager& errors) {
  if (errors.tooManyScans) {
    return Failure("The JPEG picture has too many scans to open (more than " +
                   std::to_string(kMaxJpegScans) + ").", FailureKind::Refused);
  }
  char text[JMSG_LENGTH_MAX];
  errors.base.format_message(info, text);
  if (errors.base.msg_code == JWRN_JPEG_EOF) return Failure(text, FailureKind::Refused);
  return Failure("JPEG error #" + std::to_string(errors.base.msg_code) + ": " + text, FailureKind::Refused);
}

// Returns false when the library failed; the message number is in errors.
bool ReadHeader(jpeg_decompress_struct& info, ErrorManager& errors, std::string_view bytes) {
  if (setjmp(errors.resume)) return false;
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGR;
  return true;
}

// Rows past the end of wanted (all of them when it is empty) are decoded.
bool ReadPixels(jpeg_decompress_struct& info, ErrorManager& errors, Bitmap& picture, const std::vector<bool>& wanted) {
  if (setjmp(errors.resume)) return false;
  jpeg_start_decompress(&info);
  // No scaling and three components out: each row is exactly a row of the picture.
  while (info.output_scanline < info.output_height) {
    const JDIMENSION at = info.output_scanline;
    if (at < wanted.size() && !wanted[at]) {
      JDIMENSION skipped = 1;
      while (at + skipped < wanted.size() && !wanted[at + skipped]) ++skipped;
      jpeg_skip_scanlines(&info, skipped);
      continue;
    }
    JSAMPROW row = picture.ScanLine(static_cast<int>(at));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

bool Compress(jpeg_compress_struct& info, ErrorManager& errors, const Bitmap& picture,
              unsigned char** buffer, unsigned long* size) {
  if (setjmp(errors.resume)) return false;
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = static_cast<JDIMENSION>(picture.Width());
  info.image_height = static_cast<JDIMENSION>(picture.Height());
  info.input_components = 3;
  info.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kQuality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // The library only reads the rows it is given.
    JSAMPROW row = const_cast<JSAMPROW>(picture.ScanLine(static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

class DecompressGuard {
 public:
  explicit DecompressGuard(jpeg_decompress_struct& info) : info_(info) {}
  ~DecompressGuard() { jpeg_destroy_decompress(&info_); }
  DecompressGuard(const DecompressGuard&) = delete;
  DecompressGuard& operator=(const DecompressGuard&) = delete;

 private:
  jpeg_decompress_struct& info_;
};

}  // namespace

Bitmap DecodeJpeg(std::string_view bytes) { return DecodeJpegRows(bytes, {}); }

Bitmap DecodeJpegRows(std::string_view bytes, const RowsWanted& rowsWanted) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  jpeg_progress_mgr progress{};
  progress.progress_monitor = LimitScans;
  auto* common = reinterpret_cast<jpeg_common_struct*>(&info);
  InstallErrorManager(common, errors);
  jpeg_create_decompress(&info);
  const DecompressGuard guard(info);
  info.progress = &progress;

  if (!ReadHeader(info, errors, bytes)) throw JpegError(common, errors);
  if (!WithinPictureLimit(info.image_width, info.image_height))
    throw PictureTooLarge(info.image_width, info.image_height);
  Bitmap picture =
      NewPicture(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
  std::vector<bool> wanted = rowsWanted ? rowsWanted(picture.Height()) : std::vector<bool>();
  // A skip to the very end leaves the rest of the file unread, and with it a
  // fault in it: the last row is always decoded, which reads the file to its
  // end as a whole decoding does.
  if (!wanted.empty()) wanted.back() = true;
  if (!ReadPixels(info, errors, picture, wanted)) throw JpegError(common, errors);
  return picture;
}

std::string EncodeJpeg(const Bitmap& picture) {
  if (picture.Empty()) throw std::invalid_argument("EncodeJpeg: empty picture");
  jpeg_compress_struct info{};
  ErrorManager errors{};
  auto* common = reinterpret_cast<jpeg_common_struct*>(&info);
  InstallErrorManager(common, errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool done = Compress(info, errors, picture, &buffer, &size);
  jpeg_destroy_compress(&info);
  std::string bytes;
  if (done) bytes.assign(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  if (!done) throw JpegError(common, errors);
  return bytes;
}

}  // namespace charcell
