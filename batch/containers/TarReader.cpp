/*
 * Turns a forward-only byte stream in tar layout into samples, one for each call of Item. Item
 * pulls headers through NextHeader, hands the members of one key to AddMember, which collects
 * their bytes, and lets Finish make a label and a picture of them once the run of that key is
 * over. Each header returned must be followed by exactly one ReadData or SkipData before the next
 * is asked for, or member data would be parsed as a header. What is wrong with one sample is kept
 * in it and becomes a FailedSample, while a broken archive is thrown as a Failure.
 */
#include "batch/containers/TarReader.h"

#include "batch/containers/JsonLabel.h"
#include "platform/Failure.h"
#include "platform/PictureFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <utility>
#include <vector>

namespace charcell {
namespace {

constexpr std::size_t kBlock = 512;
// A picture member is held in memory to be decoded, so it is bounded as a
// picture file is; label files and extended headers are small.
constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{256} << 20;
constexpr std::uint64_t kMaxLabelBytes = std::uint64_t{1} << 16;
constexpr std::uint64_t kMaxExtendedHeaderBytes = std::uint64_t{1} << 20;
// More than any disk holds; it keeps the padding's arithmetic from wrapping.
constexpr std::uint64_t kMaxMemberBytes = std::uint64_t{1} << 60;

// The text ends at the first NUL or at the field's full length, since a name that fills its field
// has no NUL after it.
std::string Field(const std::uint8_t* block, std::size_t at, std::size_t length) {
  const auto* start = reinterpret_cast<const char*>(block + at);
  return std::string(start, std::find(start, start + length, '\0'));
}

// A numeric field: octal digits, blanks or NULs around them, or GNU's base
// 256 (the high bit of the first byte set) for values octal cannot hold.
std::optional<std::uint64_t> Number(const std::uint8_t* field, std::size_t length) {
  if (field[0] & 0x80) {
    if (field[0] != 0x80) return std::nullopt;  // negative, or beyond 64 bits
    std::uint64_t value = 0;
    for (std::size_t i = 1; i < length; ++i) {
      // A value with any of its top eight bits set would lose them in the shift, so it is refused
      // rather than wrapped.
      if (value >> 56) return std::nullopt;
      value = value << 8 | field[i];
    }
    return value;
  }
  std::size_t i = 0;
  while (i < length && field[i] == ' ') ++i;
  std::uint64_t value = 0;
  bool digits = false;
  for (; i < length && field[i] >= '0' && field[i] <= '7'; ++i, digits = true) {
    if (value >> 60) return std::nullopt;
    value = value << 3 | (field[i] - '0');
  }
  for (; i < length; ++i)
    if (field[i] != ' ' && field[i] != '\0') return std::nullopt;
  // A field of blanks or NULs alone has no digits and gives nothing, not zero; "0000644" and a NUL
  // give 420.
  return digits ? std::optional(value) : std::nullopt;
}

// The checksum field is bytes 148 to 155. It cannot count itself, so its eight bytes enter both
// sums as blanks, 8 * 32 = 256 in total, whatever they hold.
bool ChecksumHolds(const std::uint8_t* block) {
  const std::optional<std::uint64_t> stored = Number(block + 148, 8);
  if (!stored) return false;
  // The sum with the checksum field taken as blanks; some old writers
  // summed signed bytes.
  std::uint64_t unsignedSum = 0;
  std::int64_t signedSum = 0;
  for (std::size_t i = 0; i < kBlock; ++i) {
    const bool inField = i >= 148 && i < 156;
    unsignedSum += inField ? ' ' : block[i];
    signedSum += inField ? ' ' : static_cast<std::int8_t>(block[i]);
  }
  return *stored == unsignedSum || static_cast<std::int64_t>(*stored) == signedSum;
}

// Rounds up to whole blocks: 0 stays 0, 1 and 512 give 512, 513 gives 1024.
std::uint64_t Padded(std::uint64_t size) { return (size + kBlock - 1) / kBlock * kBlock; }

bool IsEmpty(const std::array<std::uint8_t, kBlock>& block) {
  return std::all_of(block.begin(), block.end(), [](std::uint8_t b) { return b == 0; });
}

// The folder belongs to the key, and dots in folder names do not end it: "v1.0/0001.seg.png" gives
// "v1.0/0001". A name without a dot is its own key, and ".txt" has the empty key.
std::string KeyOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.find('.', slash == std::string::npos ? 0 : slash + 1);
  return name.substr(0, dot);
}

// The extension that says what a member holds: after its last dot.
std::string KindOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  // A dot before the last slash belongs to a folder, so "v1.0/readme" has no kind.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string kind = name.substr(dot + 1);
  std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return std::tolower(c); });
  return kind;
}

// The order matters twice: a kind's place here is its index in Sample::labels, and Finish unpacks
// that array by position as txt, cls, json.
constexpr std::array<const char*, 3> kLabelKinds = {"txt", "cls", "json"};

std::string Trimmed(const std::string& text, const char* blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

struct TarReader::Sample {
  std::string key;
  std::vector<std::string> members;
  std::optional<std::string> pictureName;
  std::string picture;
  std::array<std::optional<std::pair<std::string, std::string>>, kLabelKinds.size()> labels;  // name, content
  std::optional<std::string> problem;  // the first thing wrong with it
};

TarReader::TarReader(std::unique_ptr<ByteStream> stream) : stream_(std::move(stream)), utf8_("UTF-8") {}

// Returns fewer than 512 bytes when the stream gives out, 0 at a clean end; the callers tell these
// cases apart, so nothing is thrown here.
std::size_t TarReader::ReadBlock(std::uint8_t* block) {
  const std::size_t got = stream_->Read(std::span(block, kBlock));
  offset_ += got;
  return got;
}

// Call it only after offset_ has been moved by the bytes just got, or the message names too early
// a place.
std::string TarReader::EndsHere() const { return "The archive ends at byte " + std::to_string(offset_) + ", "; }

// The whole size is allocated before a byte is read, so callers check header.size against their
// own limit first.
std::string TarReader::ReadData(const Header& header) {
  std::string data(static_cast<std::size_t>(header.size), '\0');
  const std::size_t got = stream_->Read(std::span(reinterpret_cast<std::uint8_t*>(data.data()), data.size()));
  offset_ += got;
  if (got < data.size())
    throw Failure(EndsHere() + "within the member " + header.name + " (" + std::to_string(got) + " of " +
                  std::to_string(header.size) + " bytes).");
  SkipPadding(header);
  return data;
}

void TarReader::SkipData(const Header& header) {
  const std::uint64_t skipped = stream_->Skip(header.size);
  offset_ += skipped;
  if (skipped < header.size)
    throw Failure(EndsHere() + "within the member " + header.name + " (" + std::to_string(skipped) + " of " +
                  std::to_string(header.size) + " bytes).");
  SkipPadding(header);
}

// Data of 700 bytes takes 1024 in the archive, so 324 are passed over here; a size that is a
// multiple of 512, or 0, has no padding.
void TarReader::SkipPadding(const Header& header) {
  // A cut within the padding leaves the member whole but not what follows
  // it: the next member, or the label of the same sample.
  const std::uint64_t padding = Padded(header.size) - header.size;
  const std::uint64_t skipped = stream_->Skip(padding);
  offset_ += skipped;
  if (skipped < padding) throw Failure(EndsHere() + "within the padding of the member " + header.name + ".");
}

// Extended headers come before the member they describe, so the loop remembers their facts and
// goes on until an ordinary header takes them. They are locals and cannot leak to a later member.
std::optional<TarReader::Header> TarReader::NextHeader() {
  std::optional<std::string> longName;
  std::optional<std::string> paxPath;
  std::optional<std::uint64_t> paxSize;
  for (;;) {
    // Taken before the read, so that the messages give the header's first byte, not the byte after
    // it.
    const std::uint64_t at = offset_;
    std::array<std::uint8_t, kBlock> block;
    const std::size_t got = ReadBlock(block.data());
    // An archive cut between two members looks whole but for its end: two
    // empty blocks, which every writer puts there. Without them the sample
    // read last may have lost a member (its label) to the cut.
    if (got == 0) throw Failure(EndsHere() + "without the two empty blocks that end it.");
    if (got < kBlock) throw Failure(EndsHere() + "within a header (" + std::to_string(got) + " of 512 bytes).");
    // This must come before the checksum test: an empty block has no digits in its checksum field
    // and would be reported as a broken header.
    if (IsEmpty(block)) {
      const std::size_t second = ReadBlock(block.data());
      if (second < kBlock) throw Failure(EndsHere() + "within the two empty blocks that end it.");
      if (!IsEmpty(block))
        throw Failure("The archive's empty block at byte " + std::to_string(at) +
                      " is followed by more of it, not by the second empty block that ends an archive.");
      return std::nullopt;
    }
    const std::string where = "The archive's header at byte " + std::to_string(at);
    if (!ChecksumHolds(block.data())) throw Failure(where + " is not valid: its checksum does not match.");
    const std::optional<std::uint64_t> size = Number(&block[124], 12);
    if (!size || *size > kMaxMemberBytes) throw Failure(where + " is not valid: its size field is not a size.");
    Header header{Field(block.data(), 0, 100), *size, static_cast<char>(block[156])};
    // POSIX ustar keeps the start of a long name in the prefix field; GNU's
    // header has other fields there.
    const std::string prefix = Field(block.data(), 345, 155);
    // Six bytes are compared, the literal's closing NUL among them; GNU's magic has a blank there
    // and so does not match.
    if (std::equal(block.begin() + 257, block.begin() + 263, "ustar") && !prefix.empty())
      header.name = prefix + "/" + header.name;

    if (header.type == 'x' || header.type == 'L') {
      if (header.size > kMaxExtendedHeaderBytes)
        throw Failure(where + " is not valid: its extended header is too large (" + std::to_string(header.size) +
                      " bytes).");
      const std::string data = ReadData(header);
      if (header.type == 'L') {
        // Cut at the NUL that closes the name; without one, find gives npos and the whole data is
        // the name.
        longName = data.substr(0, data.find('\0'));
        continue;
      }
      // Records "LENGTH key=value\n", the length counting the whole record.
      for (std::size_t start = 0; start < data.size();) {
        // For "17 path=a/01.png\n" at start 0, i stops at 2 and equals is 7, so the key is 4
        // characters from 3 and the value 17 - 7 - 2 = 8 characters from 8. The digits stop
        // counting once length reaches the data's size, which keeps it from overflowing.
        std::size_t length = 0;
        std::size_t i = start;
        for (; i < data.size() && data[i] >= '0' && data[i] <= '9' && length < data.size(); ++i)
          length = length * 10 + static_cast<std::size_t>(data[i] - '0');
        const std::size_t equals = data.find('=', i);
        // The order guards the indexing: i is checked before data[i], and length before the
        // record's last byte is read. A length of 0 fails because the equals sign lies beyond it,
        // so start always advances; the closing line feed ensures that the value's length cannot
        // go below zero.
        if (i == start || i >= data.size() || data[i] != ' ' || length > data.size() - start ||
            equals == std::string::npos || equals >= start + length || data[start + length - 1] != '\n')
          throw Failure(where + " is not valid: its extended header is not a list of records.");
        const std::string key = data.substr(i + 1, equals - i - 1);
        const std::string value = data.substr(equals + 1, start + length - equals - 2);
        if (key == "path") paxPath = value;
        if (key == "size") {
          std::uint64_t parsed = 0;
          // Eighteen digits always fit 64 bits, so std::stoull cannot throw.
          const bool digits = !value.empty() && value.size() <= 18 &&
                              std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
          if (digits) parsed = std::stoull(value);
          if (!digits || parsed > kMaxMemberBytes)
            throw Failure(where + " is not valid: its extended header's size is not a size.");
          paxSize = parsed;
        }
        start += length;
      }
      continue;
    }
    if (header.type == 'g' || header.type == 'K') {  // global facts, a long link target: nothing for a sample
      SkipData(header);
      continue;
    }
    // The order sets the precedence: a pax path beats a GNU long name, which beats the header's
    // own name. The size must be replaced before the data is touched, since reading and padding
    // both go by it.
    if (longName) header.name = *longName;
    if (paxPath) header.name = *paxPath;
    if (paxSize) header.size = *paxSize;
    return header;
  }
}

// Every branch consumes the member's data, even when the sample has already failed, so the stream
// stands at the next header afterwards.
void TarReader::AddMember(Sample& sample, const Header& header) {
  sample.members.push_back(header.name);
  const auto setProblem = [&](const std::string& problem) {
    if (!sample.problem) sample.problem = problem;
  };
  const bool regular = header.type == '0' || header.type == '\0' || header.type == '7';
  if (!regular) {
    setProblem(header.name + " is not a regular file.");
    return SkipData(header);
  }
  const std::string kind = KindOf(header.name);
  const auto label = std::find(kLabelKinds.begin(), kLabelKinds.end(), kind);
  if (label != kLabelKinds.end()) {
    auto& slot = sample.labels[static_cast<std::size_t>(label - kLabelKinds.begin())];
    // "0001.txt" and "0001.a.txt" share both key and kind, so they meet here.
    if (slot) {
      setProblem("The sample " + sample.key + " has two labels of one kind (" + slot->first + ", " + header.name +
                 ").");
    } else if (header.size > kMaxLabelBytes) {
      setProblem(header.name + " is too large for a label (" + std::to_string(header.size) + " bytes).");
    } else {
      slot.emplace(header.name, ReadData(header));
      return;
    }
    return SkipData(header);
  }
  if (sample.pictureName) {
    setProblem("The sample " + sample.key + " has more than one picture (" + *sample.pictureName + ", " +
               header.name + ").");
  } else if (header.size > kMaxPictureBytes) {
    setProblem("The member " + header.name + " is too large to be opened as a picture.");
  } else {
    // Whatever is not a label is taken for the picture, even with an unknown extension; whether it
    // is one shows when it is decoded.
    sample.pictureName = header.name;
    sample.picture = ReadData(header);
    return;
  }
  SkipData(header);
}

ContainerItem TarReader::Finish(const Sample& sample, bool picture) {
  // Checked first because a refused picture leaves pictureName empty, and "has no picture" would
  // hide the real reason.
  if (sample.problem) return FailedSample{0, *sample.problem};
  if (!sample.pictureName) {
    std::string members;
    for (const std::string& name : sample.members) members += (members.empty() ? "" : ", ") + name;
    return FailedSample{0, "The sample " + sample.key + " has no picture (its members: " + members + ")."};
  }
  ContainerSample read;
  const auto& [txt, cls, json] = sample.labels;
  // Only the label chosen is examined: a bad "cls" beside a good "txt" does not fail the sample.
  if (txt) {
    read.label = utf8_.ToUtf8(txt->second);
    if (!read.label) return FailedSample{0, txt->first + ": the label is not UTF-8 text."};
    // For a label of line ends alone, npos + 1 wraps to 0 and leaves an empty label, which still
    // counts as one. Other blanks stay.
    read.label = read.label->substr(0, read.label->find_last_not_of("\r\n") + 1);
  } else if (cls) {
    const std::string number = Trimmed(cls->second, " \t\r\n");
    if (number.empty() || number.size() > 18 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return FailedSample{0, cls->first + ": the label is not a class number."};
    // The number stays text, so "007" keeps its zeros.
    read.label = read.labelCode = number;
  } else if (json) {
    if (!utf8_.ToUtf8(json->second)) return FailedSample{0, json->first + ": the label is not UTF-8 text."};
    try {
      read.label = JsonLabel(json->second);
    } catch (const Failure& failure) {
      return FailedSample{0, json->first + ": " + failure.what()};
    }
  }
  // A sample passed over still reports a bad label, but not a picture that would fail to decode.
  if (!picture) return read;
  try {
    const std::string& name = *sample.pictureName;
    read.picture = HasPictureKind(name) ? DecodePicture(sample.picture, PictureKindOf(name))
                                        : DecodePictureOfAnyFormat(sample.picture, name);
  } catch (const Failure& failure) {
    return FailedSample{0, *sample.pictureName + ": " + failure.what()};
  }
  return read;
}

// Gathers members until the key changes or the archive ends. A Failure thrown on the way drops the
// sample gathered so far.
std::optional<ContainerItem> TarReader::Item(bool picture) {
  Sample sample;
  bool started = false;
  while (!ended_ || pending_) {
    // A sample is whole only once the next one's header or the archive's end
    // is read: a break before either (a cut, a broken header) may have taken
    // a member of it, so the break is this sample's failure.
    std::optional<Header> header = std::exchange(pending_, std::nullopt);
    if (!header) header = NextHeader();
    if (!header) {
      ended_ = true;
      break;
    }
    // A folder does not end a run: members of one key on both sides of it are still one sample.
    if (header->type == '5' || header->name.ends_with('/')) {  // a folder
      SkipData(*header);
      continue;
    }
    const std::string key = KeyOf(header->name);
    // The flag is needed besides the key, since an empty key is possible and equals that of a
    // fresh Sample. Only neighbours are compared, so a key that returns later starts a new sample.
    if (started && key != sample.key) {
      // Its data is still next in the stream; the following call takes this header up before it
      // reads anything.
      pending_ = std::move(header);
      break;
    }
    started = true;
    sample.key = key;
    AddMember(sample, *header);
  }
  if (!started) return std::nullopt;
  return Finish(sample, picture);
}

}  // namespace charcell
