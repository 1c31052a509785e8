/*
 * Reads GNT samples one after another from a byte stream, checking each header before touching its
 * picture. A fault that leaves the start of the next sample unknown is thrown and ends the
 * reading, while a picture that is empty or too large is returned as a failure with the stream
 * already at the next sample. Reading and passing over share one path, so both count the same
 * items.
 */
#include "batch/containers/GntReader.h"

#include "platform/GreyLevels.h"
#include "platform/Failure.h"
#include "platform/PictureLimits.h"

#include <array>
#include <string>

namespace charcell {
namespace {

constexpr std::size_t kHeaderBytes = 10;

std::uint32_t Little16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t Little32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::string Size(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

GntReader::GntReader(std::unique_ptr<ByteStream> stream) : stream_(std::move(stream)) {}

std::optional<ContainerItem> GntReader::Item(bool picture) {
  std::array<std::uint8_t, kHeaderBytes> header;
  const std::size_t got = stream_->Read(header);
  // No bytes where a header should start is the end of the container; 1 to 9 bytes are a file cut
  // short.
  if (got == 0) return std::nullopt;
  if (got < header.size())
    throw Failure("The file ends within the sample's header (" + std::to_string(got) + " of 10 bytes).");
  const std::uint32_t size = Little32(&header[0]);
  const std::uint32_t width = Little16(&header[6]);
  const std::uint32_t height = Little16(&header[8]);
  const std::uint64_t pixels = std::uint64_t{width} * height;
  // Where the next sample starts rests on the size field; when it disagrees
  // with the picture there is no telling which of them is wrong.
  if (size != kHeaderBytes + pixels)
    throw Failure("The sample's size field says " + std::to_string(size) + " bytes, but a " + Size(width, height) +
                  " picture takes " + std::to_string(kHeaderBytes + pixels) + ".");
  // The size field agreed, so the next header follows directly and only this sample fails.
  if (pixels == 0) return FailedSample{0, "The sample's picture has no pixels (" + Size(width, height) + ")."};
  const bool tooLarge = !WithinPictureLimit(width, height);
  // A picture too large is skipped even when it was asked for, before any buffer is sized for it.
  if (tooLarge || !picture) {
    const std::uint64_t skipped = stream_->Skip(pixels);
    if (skipped < pixels) throw Failure("The file ends within the sample's picture (" + std::to_string(skipped) +
                                        " of " + std::to_string(pixels) + " bytes).");
    if (tooLarge) return FailedSample{0, PictureTooLarge(width, height).what()};
    // An empty sample is enough here: it only has to be counted.
    return ContainerSample{};
  }
  levels_.resize(static_cast<std::size_t>(pixels));
  const std::size_t read = stream_->Read(levels_);
  if (read < levels_.size())
    throw Failure("The file ends within the sample's picture (" + std::to_string(read) + " of " +
                  std::to_string(pixels) + " bytes).");
  ContainerSample sample;
  // The code is kept even when the tag names no character and the label stays empty.
  sample.labelCode = CodeInHex(std::span(&header[4], 2));
  sample.label = tags_.Character(header[4], header[5]);
  sample.picture = GreyLevels{static_cast<int>(width), static_cast<int>(height), levels_};
  return sample;
}

}  // namespace charcell
