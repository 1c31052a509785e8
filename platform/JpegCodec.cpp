#include "platform/JpegCodec.h"

#include "platform/Failure.h"
#include "platform/PictureLimits.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

namespace charcell {
namespace {

constexpr int kQuality = 90;

// A progressive file may repeat its scans without end, and the decoder passes
// over the whole picture for each one: ten bytes a scan would keep it busy for
// hours. Encoders write a dozen or so; 500 is the limit libjpeg-turbo's own
// tools suggest.
constexpr int kMaxScans = 500;

// The library reports a fatal fault by calling error_exit, which must not
// return. It jumps back to the setjmp of the function that called into the
// library; those functions hold no C++ objects with destructors, so the jump
// skips no clean-up.
struct ErrorManager {
  jpeg_error_mgr base;
  jpeg_progress_mgr progress;
  std::jmp_buf resume;
  bool tooManyScans;
};

[[noreturn]] void JumpBack(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->resume, 1);
}

// Called by the decoder between rows of its input; a scan past the limit ends
// the decoding as a fault would.
void LimitScans(j_common_ptr info) {
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= kMaxScans) return;
  reinterpret_cast<ErrorManager*>(info->err)->tooManyScans = true;
  JumpBack(info);
}

// Warnings (a datastream cut short, for example) are tolerated as the library
// does by default, and nothing is printed.
void Silent(j_common_ptr) {}

void InstallErrorManager(jpeg_common_struct* info, ErrorManager& errors) {
  info->err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JumpBack;
  errors.base.output_message = Silent;
}

Failure JpegError(const ErrorManager& errors) {
  return Failure("JPEG error #" + std::to_string(errors.base.msg_code));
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

bool ReadPixels(jpeg_decompress_struct& info, ErrorManager& errors, Bitmap& picture) {
  if (setjmp(errors.resume)) return false;
  jpeg_start_decompress(&info);
  // No scaling and three components out: each row is exactly a row of the picture.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = picture.ScanLine(static_cast<int>(info.output_scanline));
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

Bitmap DecodeJpeg(std::string_view bytes) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  InstallErrorManager(reinterpret_cast<jpeg_common_struct*>(&info), errors);
  jpeg_create_decompress(&info);
  const DecompressGuard guard(info);
  errors.progress.progress_monitor = LimitScans;
  info.progress = &errors.progress;

  if (!ReadHeader(info, errors, bytes)) throw JpegError(errors);
  if (!WithinPictureLimit(info.image_width, info.image_height)) {
    throw Failure("The JPEG picture is too large to open (" + std::to_string(info.image_width) +
                  " x " + std::to_string(info.image_height) + " pixels).");
  }
  Bitmap picture =
      NewPicture(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
  if (!ReadPixels(info, errors, picture)) {
    if (errors.tooManyScans)
      throw Failure("The JPEG picture has more than " + std::to_string(kMaxScans) + " scans.");
    throw JpegError(errors);
  }
  return picture;
}

std::string EncodeJpeg(const Bitmap& picture) {
  if (picture.Empty()) throw std::invalid_argument("EncodeJpeg: empty picture");
  jpeg_compress_struct info{};
  ErrorManager errors{};
  InstallErrorManager(reinterpret_cast<jpeg_common_struct*>(&info), errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool done = Compress(info, errors, picture, &buffer, &size);
  jpeg_destroy_compress(&info);
  std::string bytes;
  if (done) bytes.assign(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  if (!done) throw JpegError(errors);
  return bytes;
}

}  // namespace charcell
