#include "framework/model_image.h"

#include <gtest/gtest.h>

namespace zor {
namespace {

std::vector<std::byte> bytes(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (const int value : values) out.push_back(std::byte(value));
  return out;
}

TEST(ModelImage, HasItsLayoutInBigEndianOrder) {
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
  const auto withOffset = [&](int offset) {
    std::vector<std::byte> changed = image;
    changed[12] = std::byte((offset >> 8) & 0xFF);
    changed[13] = std::byte(offset & 0xFF);
    return changed;
  };
  EXPECT_FALSE(ModelImage::check(withOffset(-2)));
  EXPECT_FALSE(ModelImage::check(withOffset(static_cast<int>(image.size()) - 23)));
  EXPECT_FALSE(ModelImage::check(std::span(image).first(38 + 23)));
  EXPECT_FALSE(ModelImage::check(std::span(image).first(3)));
  // Cut inside the text, the image still reads, up to its end.
  const std::optional<ModelImage> cut = ModelImage::check(std::span(image).first(38 + 22 + 5));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->textBytes().size(), 4u);
}

}  // namespace
}  // namespace zor
