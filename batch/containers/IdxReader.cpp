/*
 * Reads the pictures of an IDX file in step with the labels file beside it, if there is one. The
 * headers of both are checked once, before the first item or the first seek, and give the count
 * and the picture size that the later steps rely on. Each item then takes one picture from the one
 * stream and one byte from the other, so the two must move together, whether a picture is read,
 * passed over or sought. IdxLabelsPath finds the labels file by name alone; its contents are
 * checked when the headers are read.
 */
#include "batch/containers/IdxReader.h"

#include "platform/GreyLevels.h"
#include "platform/Failure.h"
#include "platform/PictureLimits.h"

#include <array>
#include <cstdio>
#include <filesystem>

namespace charcell {
namespace {

constexpr std::uint32_t kPicturesMagic = 0x00000803;
constexpr std::uint32_t kLabelsMagic = 0x00000801;
constexpr std::size_t kLabelsHeaderBytes = 8;

std::uint32_t Big32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

std::string Hex32(std::uint32_t value) {
  // Room for "0x", eight digits and the closing null.
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

bool ReplaceLast(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.rfind(from);
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  return true;
}

}  // namespace

IdxReader::IdxReader(std::unique_ptr<ByteStream> pictures, std::unique_ptr<ByteStream> labels,
                     std::string labelsName)
    : pictures_(std::move(pictures)), labels_(std::move(labels)), labelsName_(std::move(labelsName)) {}

void IdxReader::ReadHeaders() {
  headersRead_ = true;
  std::array<std::uint8_t, 16> header;
  const std::size_t got = pictures_->Read(header);
  // Four bytes are enough to judge the magic number, so a short file of another kind is reported
  // as such and not as cut short.
  if (got < 4) throw Failure("The file ends within its header (" + std::to_string(got) + " of 16 bytes).");
  const std::uint32_t magic = Big32(&header[0]);
  if (magic != kPicturesMagic)
    throw Failure("The file is not an IDX file of pictures: its magic number is " + Hex32(magic) + ", not " +
                  Hex32(kPicturesMagic) + ".");
  if (got < header.size())
    throw Failure("The file ends within its header (" + std::to_string(got) + " of 16 bytes).");
  count_ = Big32(&header[4]);
  rows_ = Big32(&header[8]);
  columns_ = Big32(&header[12]);
  // With a count of 0 the size is never used, so an empty file may declare any.
  if (count_ > 0 && !WithinPictureLimit(columns_, rows_))
    throw Failure("The header declares pictures of " + std::to_string(columns_) + " x " + std::to_string(rows_) +
                  " pixels, which " + (rows_ == 0 || columns_ == 0 ? "have none." : "are too large to open."));
  if (!labels_) return;
  std::array<std::uint8_t, kLabelsHeaderBytes> labelsHeader;
  if (labels_->Read(labelsHeader) < labelsHeader.size())
    throw Failure("The labels file " + labelsName_ + " ends within its header.");
  const std::uint32_t labelsMagic = Big32(&labelsHeader[0]);
  if (labelsMagic != kLabelsMagic)
    throw Failure("The labels file " + labelsName_ + " is not an IDX labels file: its magic number is " +
                  Hex32(labelsMagic) + ", not " + Hex32(kLabelsMagic) + ".");
  const std::uint32_t labelCount = Big32(&labelsHeader[4]);
  // With unequal counts there is no telling which label belongs to which picture.
  if (labelCount != count_)
    throw Failure("The labels file " + labelsName_ + " holds " + std::to_string(labelCount) + " labels for " +
                  std::to_string(count_) + " pictures.");
}

void IdxReader::SeekItem(std::size_t index, std::uint64_t offset) {
  // The seek skips the headers, yet the count and picture size must be known before an item is
  // read.
  if (!headersRead_) ReadHeaders();
  pictures_->Seek(offset);
  // Labels take one byte each after the 8-byte header: item 1000 has its label at byte 1008.
  if (labels_) labels_->Seek(kLabelsHeaderBytes + index);
  // Keeps the end test in Item right, which compares the items read with the declared count.
  read_ = static_cast<std::uint32_t>(index);
}

std::optional<ContainerItem> IdxReader::Item(bool picture) {
  if (!headersRead_) ReadHeaders();
  if (read_ == count_) return std::nullopt;
  const std::size_t bytes = static_cast<std::size_t>(rows_) * columns_;
  // Left empty when the picture is passed over, so turning the levels round below does nothing.
  levels_.resize(picture ? bytes : 0);
  const std::uint64_t got = picture ? pictures_->Read(levels_) : pictures_->Skip(bytes);
  if (got < bytes)
    throw Failure("The file ends within this picture (" + std::to_string(got) + " of " + std::to_string(bytes) +
                  " bytes), though its header declares " + std::to_string(count_) + ".");
  ++read_;
  for (std::uint8_t& level : levels_) level = static_cast<std::uint8_t>(255 - level);
  ContainerSample sample;
  // Read even for a picture passed over: the labels stay in step, and a labels file that ends
  // early fails at the same item either way.
  if (labels_) {
    std::array<std::uint8_t, 1> label;
    if (labels_->Read(label) < 1) throw Failure("The labels file " + labelsName_ + " ends before this label.");
    sample.labelCode = std::to_string(label[0]);
    sample.label = sample.labelCode;
    sample.classNumber = label[0];
  }
  if (!picture) return sample;
  sample.picture = GreyLevels{static_cast<int>(columns_), static_cast<int>(rows_), levels_};
  return sample;
}

std::optional<std::string> IdxLabelsPath(const std::string& picturesPath) {
  const std::filesystem::path path(picturesPath);
  std::string name = path.filename().string();
  // Only the file name is changed, so a folder called "images" stays as it is. Both replacements
  // must succeed, or no labels file is looked for.
  if (!ReplaceLast(name, "images", "labels") || !ReplaceLast(name, "idx3", "idx1")) return std::nullopt;
  const bool gzipped = name.ends_with(".gz");
  const std::string plain = gzipped ? name.substr(0, name.size() - 3) : name;
  // The same compression first, then the other.
  for (const std::string& candidate : {name, gzipped ? plain : plain + ".gz"}) {
    const std::filesystem::path beside = path.parent_path() / candidate;
    std::error_code error;
    // With an error code given, a path that cannot be examined counts as no labels file instead of
    // throwing.
    if (std::filesystem::is_regular_file(beside, error)) return beside.string();
  }
  return std::nullopt;
}

}  // namespace charcell
