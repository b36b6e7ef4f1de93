/*
 * Writes model images with writeModelImage and reads them back through ModelImage::check, which
 * gives a view of the image or nothing when its lengths and offsets do not fit together. One test
 * fixes the layout byte by byte; the others damage or shorten a good image and expect a refusal,
 * or a shorter text where that is allowed. The numbers in them follow from the layout: the body
 * starts at 36 + 2 * name length, and the text 22 bytes later.
 */
#include "framework/model_image.h"

#include <gtest/gtest.h>

namespace zor {
namespace {

// Takes ints so that characters and numbers can be mixed in one list; each becomes one byte.
std::vector<std::byte> bytes(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (const int value : values) out.push_back(std::byte(value));
  return out;
}

TEST(ModelImage, HasItsLayoutInBigEndianOrder) {
  // The two-unit name starts at byte 34 and ends with a zero unit, which puts the body at 34 + 4 +
  // 2 = 40, the offset stored in bytes 12 and 13. The creation time is in bytes 20 to 23 and the
  // name length in bytes 32 and 33.
  const std::vector<std::byte> image =
      writeModelImage(ZORAlgorithmCode::kLinearRegression, u"ab", u"<x/>", 0x01020304);
  // clang-format off
  const std::vector<std::byte> expected = bytes({
      'Z', 'O', 'R', 0,  0, 0,  0, 0,  0, 24,  0, 1,  0, 40,  0, 0, 0, 0, 0, 0,
      1, 2, 3, 4,  0, 0, 0, 0,  0, 0,  0, 0,  0, 2,  0, 'a', 0, 'b',  0, 0,
      'z', 'o', 'r', 0,  0, 0, 0, 16,  0, 0, 0, 8,  0, 0, 0, 8,  0, 0,  0, 0,  0, 0,
      0, '<', 0, 'x', 0, '/', 0, '>',  0, 0});
  // clang-format on
  EXPECT_EQ(image, expected);
  // 60 bytes remain with an empty name and text: 36 before the body, 22 of body header and a
  // closing zero unit.
  EXPECT_EQ(image.size(), 60u + 2 * 2 + 2 * 4);

  const std::optional<ModelImage> checked = ModelImage::check(image);
  ASSERT_TRUE(checked);
  EXPECT_EQ(checked->algorithm(), 24);
  EXPECT_EQ(checked->name(), u"ab");
  EXPECT_EQ(checked->headerPrefix().size(), 40u + kBodyHeaderSize);
  EXPECT_EQ(checked->textBytes().size(), 8u);
  EXPECT_FALSE(checked->isCompressed());
}

TEST(ModelImage, TheSmallestImagePasses) {
  const std::vector<std::byte> image =
      writeModelImage(ZORAlgorithmCode::kDecisionTree, u"", u"", 0);
  EXPECT_EQ(image.size(), 60u);
  ASSERT_TRUE(ModelImage::check(image));
  EXPECT_EQ(ModelImage::check(image)->name(), u"");
  EXPECT_TRUE(ModelImage::check(image)->textBytes().empty());
}

TEST(ModelImage, RefusesBadOffsetsAndTruncation) {
  const std::vector<std::byte> image =
      writeModelImage(ZORAlgorithmCode::kDecisionTree, u"n", u"text", 0);
  // Replaces the body offset in bytes 12 and 13, high byte first; -2 is stored as FF FE.
  const auto withOffset = [&](int offset) {
    std::vector<std::byte> changed = image;
    changed[12] = std::byte((offset >> 8) & 0xFF);
    changed[13] = std::byte(offset & 0xFF);
    return changed;
  };
  EXPECT_FALSE(ModelImage::check(withOffset(-2)));
  // Leaves 23 bytes from the body on, one fewer than the 22 of its header and the 2 of the closing
  // zero unit. The cut to 38 + 23 bytes below falls short by the same byte.
  EXPECT_FALSE(ModelImage::check(withOffset(static_cast<int>(image.size()) - 23)));
  EXPECT_FALSE(ModelImage::check(std::span(image).first(38 + 23)));
  EXPECT_FALSE(ModelImage::check(std::span(image).first(3)));
  // Cut inside the text, the image still reads, up to its end.
  const std::optional<ModelImage> cut = ModelImage::check(std::span(image).first(38 + 22 + 5));
  ASSERT_TRUE(cut);
  // Five bytes of text are left, which make two whole units; the odd byte is dropped.
  EXPECT_EQ(cut->textBytes().size(), 4u);
}

TEST(ModelImage, RefusesLengthsThatDisagreeWithTheImage) {
  // A file with a zero byte after its document gives a text with a zero unit inside, which the
  // reader stops at.
  const std::vector<std::byte> image =
      writeModelImage(ZORAlgorithmCode::kDecisionTree, u"n", std::u16string(u"text\0", 5), 0);
  ASSERT_TRUE(ModelImage::check(image));
  EXPECT_EQ(ModelImage::check(image)->textBytes().size(), 8u);

  // The one-unit name puts the body at 36 + 2 * 1.
  constexpr int kBody = 38;
  // Overwrites consecutive bytes of a copy, so each case differs from the good image only in the
  // field it names.
  const auto with = [&](std::size_t offset, std::initializer_list<int> values) {
    std::vector<std::byte> changed = image;
    for (const int value : values) changed[offset++] = std::byte(value);
    return changed;
  };
  // The text length is at body + 8 and the stored length at body + 12, both 10 in the good image.
  // Where both are changed alike to an even number, they agree with each other, and only the size
  // of the image can refuse them. The value 8 is refused too, although the reader stops after 8
  // bytes.
  const struct {
    const char* what;
    std::vector<std::byte> image;
  } refused[] = {
      {"text length of 2 GB", with(kBody + 8, {0x7F, 0xFF, 0xFF, 0xFF})},
      {"stored length of 2 GB", with(kBody + 12, {0x7F, 0xFF, 0xFF, 0xFF})},
      {"both lengths beyond the image",
       with(kBody + 8, {0x7F, 0xFF, 0xFF, 0xFE, 0x7F, 0xFF, 0xFF, 0xFE})},
      {"both lengths short of the text", with(kBody + 8, {0, 0, 0, 8, 0, 0, 0, 8})},
      {"odd lengths", with(kBody + 8, {0, 0, 0, 9, 0, 0, 0, 9})},
      {"name length above the most", with(32, {0x3F, 0xEE})},
      {"name length one more", with(32, {0, 2})},
      {"name length negative", with(32, {0xFF, 0xFF})},
  };
  for (const auto& c : refused) EXPECT_FALSE(ModelImage::check(c.image)) << c.what;
  std::vector<std::byte> longer = image;
  longer.push_back(std::byte{0});
  EXPECT_FALSE(ModelImage::check(longer));
  // Cut after the zero unit inside the text: the length claims more text than could follow it.
  EXPECT_FALSE(ModelImage::check(std::span(image).first(kBody + 22 + 10 + 1)));
}

}  // namespace
}  // namespace zor
