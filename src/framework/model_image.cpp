/*
 * Turns a model into one run of bytes and reads such bytes back. writeModelImage lays out both
 * headers and both texts through an append-only writer, so its calls must stay in the order of the
 * offsets. For reading, check is the gate: the constructor is private, and check proves the body
 * offset and the lengths before it hands out a view. That is why accessors such as isCompressed
 * and name read at fixed places without testing the size again.
 */
#include "framework/model_image.h"

#include <algorithm>
#include <cstring>

namespace zor {
namespace {

constexpr std::byte kImageMagic[] = {std::byte{'Z'}, std::byte{'O'}, std::byte{'R'}, std::byte{0}};
constexpr std::byte kBodyMagic[] = {std::byte{'z'}, std::byte{'o'}, std::byte{'r'}, std::byte{0}};
constexpr std::size_t kAlgorithmOffset = 8;
constexpr std::size_t kBodyOffsetOffset = 12;
constexpr std::size_t kCreationTimeOffset = 20;
constexpr std::size_t kNameLengthOffset = 32;
constexpr std::size_t kNameOffset = 34;
constexpr std::uint16_t kVersion = 1;
constexpr std::uint32_t kBodyHeaderTag = 16;
// Within the body header.
constexpr std::size_t kTextLengthOffset = 8;
constexpr std::size_t kStoredLengthOffset = 12;
constexpr std::size_t kCompressionOffset = 16;

// Puts the high byte first: 0x01 0x2C gives 300. The span does not test its index, so the caller
// must know that offset + 1 lies inside the bytes.
std::uint16_t read16(std::span<const std::byte> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(bytes[offset]) << 8 |
                                    std::to_integer<unsigned>(bytes[offset + 1]));
}

std::uint32_t read32(std::span<const std::byte> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(read16(bytes, offset)) << 16 | read16(bytes, offset + 2);
}

// The units from `offset` up to the first zero unit, or up to the end of the bytes.
std::span<const std::byte> unitsUpToZero(std::span<const std::byte> bytes, std::size_t offset) {
  // An offset past the end is pulled back to the end and gives an empty span. The loop needs two
  // whole bytes per step, so a last odd byte stays out of the result.
  std::size_t end = std::min(offset, bytes.size());
  while (end + 1 < bytes.size() && read16(bytes, end) != 0) end += 2;
  return bytes.subspan(std::min(offset, end), end - std::min(offset, end));
}

class ImageWriter {
 public:
  explicit ImageWriter(std::size_t size) { bytes_.reserve(size); }

  void bytes(std::span<const std::byte> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  void zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, std::byte{0}); }
  void u16(std::uint16_t value) {
    bytes_.push_back(std::byte(value >> 8));
    bytes_.push_back(std::byte(value & 0xFF));
  }
  void u32(std::uint32_t value) {
    u16(static_cast<std::uint16_t>(value >> 16));
    u16(static_cast<std::uint16_t>(value & 0xFFFF));
  }
  // The units and a zero unit.
  void text(std::u16string_view units) {
    for (const char16_t unit : units) u16(unit);
    u16(0);
  }
  // Leaves the writer without its bytes, so this is the last call on it.
  std::vector<std::byte> take() { return std::move(bytes_); }

 private:
  std::vector<std::byte> bytes_;
};

}  // namespace

std::optional<ModelImage> ModelImage::check(std::span<const std::byte> bytes) {
  // 34 bytes cover every fixed field of the first header, so the reads of the body offset and the
  // name length below stay inside.
  if (bytes.size() < kNameOffset || !std::ranges::equal(bytes.first(4), kImageMagic)) {
    return std::nullopt;
  }
  // The field is signed: stored values from 0x8000 up turn negative and are refused before the
  // cast to an unsigned size.
  const auto bodyOffset = static_cast<std::int16_t>(read16(bytes, kBodyOffsetOffset));
  if (bodyOffset < 0 || static_cast<std::size_t>(bodyOffset) + kBodyHeaderSize + 2 > bytes.size() ||
      !std::ranges::equal(bytes.subspan(bodyOffset, 4), kBodyMagic)) {
    return std::nullopt;
  }
  const ModelImage image(bytes, static_cast<std::size_t>(bodyOffset));
  if (!image.lengthsFit()) return std::nullopt;
  return image;
}

// The name fills the room before the body, and the text the room after its header: the image ends
// with the text's zero unit, or is cut inside the text. A header that claims other lengths was not
// written with the image, and would send a reader past its end or have it read less than the text.
bool ModelImage::lengthsFit() const {
  const auto nameUnits = static_cast<std::int16_t>(read16(bytes_, kNameLengthOffset));
  // The name length and the body offset must agree: 3 units put the body at 34 + 6 + 2 = 42, and
  // any other offset fails.
  if (nameUnits < 0 || bodyOffset_ != kNameOffset + 2 * static_cast<std::size_t>(nameUnits) + 2) {
    return false;
  }
  const std::size_t textStart = bodyOffset_ + kBodyHeaderSize;
  const std::uint32_t textLength = read32(bytes_, bodyOffset_ + kTextLengthOffset);
  if (textLength != read32(bytes_, bodyOffset_ + kStoredLengthOffset) || textLength % 2 != 0) {
    return false;
  }
  const std::size_t end = textStart + textLength + 2;
  if (bytes_.size() == end) return true;
  // A cut image passes only if no zero unit comes before the cut. With the text at 64, a length of
  // 10 and 71 bytes in all, textBytes finds 6 bytes and 64 + 6 + 1 reaches 71. A zero unit after 4
  // bytes gives 69, and the image is refused. The 1 allows for a cut in the middle of a unit.
  return bytes_.size() < end && textStart + textBytes().size() + 1 >= bytes_.size();
}

std::int16_t ModelImage::algorithmOf(std::span<const std::byte> headerPrefix) {
  // Needs at least 10 bytes; unlike check, it does not test the size or the magic.
  return static_cast<std::int16_t>(read16(headerPrefix, kAlgorithmOffset));
}

bool ModelImage::isCompressed() const {
  return read16(bytes_, bodyOffset_ + kCompressionOffset) != 0;
}

std::u16string ModelImage::name() const {
  // Ending the search at the body keeps a name from running on into the body header.
  const std::span<const std::byte> units = unitsUpToZero(bytes_.first(bodyOffset_), kNameOffset);
  std::u16string name(units.size() / 2, u'\0');
  for (std::size_t i = 0; i < name.size(); ++i) name[i] = read16(units, 2 * i);
  return name;
}

std::span<const std::byte> ModelImage::textBytes() const {
  return unitsUpToZero(bytes_, bodyOffset_ + kBodyHeaderSize);
}

std::vector<std::byte> writeModelImage(ZORAlgorithmCode algorithm, std::u16string_view name,
                                       std::u16string_view text, std::uint32_t creationTime) {
  // The field holds at most 32767. A name of 16365 units gives 32766; one more unit gives 32768,
  // which check would read as negative.
  const std::size_t bodyOffset = kNameOffset + 2 * name.size() + 2;
  const auto textLength = static_cast<std::uint32_t>(2 * text.size());
  ImageWriter image(bodyOffset + kBodyHeaderSize + textLength + 2);
  image.bytes(kImageMagic);
  // Each run of zeros is the distance to the next field less what was just written, here the 4
  // bytes of the magic, so a field added between them must shorten its run.
  image.zeros(kAlgorithmOffset - 4);
  image.u16(static_cast<std::uint16_t>(algorithm));
  image.u16(kVersion);
  image.u16(static_cast<std::uint16_t>(bodyOffset));
  image.zeros(kCreationTimeOffset - kBodyOffsetOffset - 2);
  image.u32(creationTime);
  image.zeros(kNameLengthOffset - kCreationTimeOffset - 4);
  image.u16(static_cast<std::uint16_t>(name.size()));
  image.text(name);
  image.bytes(kBodyMagic);
  image.u32(kBodyHeaderTag);
  image.u32(textLength);
  image.u32(textLength);
  image.zeros(6);  // No compression, and two fields that are always 0.
  image.text(text);
  return image.take();
}

}  // namespace zor
