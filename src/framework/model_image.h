// The stored form of one model: a header with the algorithm code, the creation time and the
// model's name, then a body with the model's PMML text. Integers are big-endian and texts are
// UTF-16BE, whatever the machine, so that an image means the same everywhere.
//
//   offset  0  "ZOR\0", 0, 0, algorithm code, version 1, body offset B, 6 zero bytes,
//          20  creation time (seconds since 1970), 8 zero bytes, name length n (UTF-16 units)
//          34  the name, a zero unit
//           B  "zor\0", 16, text length 2t, stored length 2t, compression 0, 0, 0
//      B + 22  the text, a zero unit
//
// B = 36 + 2n, and the image is 60 + 2n + 2t bytes long. Everything before the text is the header
// prefix: the apply driver compares it on every row to be sure that the model stays the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zor {

// Which engine reads a model.
enum class ZORAlgorithmCode : std::int16_t {
  kDecisionTree = 4,
  kNeuralClassification = 7,
  kDemographicClustering = 10,
  kNeuralClustering = 13,
  kRBFPrediction = 16,
  kNeuralPrediction = 18,
  kLinearRegression = 24,
  kPolynomialRegression = 30,
};

inline constexpr std::size_t kBodyHeaderSize = 22;
// The body offset is a signed 16-bit field.
inline constexpr std::size_t kMostNameUnits = 16365;

// A read-only view of a stored model. Borrows the bytes. No accessor reads past them, whatever
// the length fields claim.
class ModelImage {
 public:
  // Nothing unless the magics are in place, the body header lies inside the bytes, and the lengths
  // in the headers are those of the name and the text.
  static std::optional<ModelImage> check(std::span<const std::byte> bytes);

  // The algorithm code of an image or of its header prefix.
  static std::int16_t algorithmOf(std::span<const std::byte> headerPrefix);

  std::int16_t algorithm() const { return algorithmOf(bytes_); }
  bool isCompressed() const;
  std::u16string name() const;
  // Everything before the text. Comparing it row by row spares reading the whole model again.
  std::span<const std::byte> headerPrefix() const {
    return bytes_.first(bodyOffset_ + kBodyHeaderSize);
  }
  // The UTF-16BE bytes of the text, up to its zero unit or the end of the image.
  std::span<const std::byte> textBytes() const;

 private:
  ModelImage(std::span<const std::byte> bytes, std::size_t bodyOffset)
      : bytes_(bytes), bodyOffset_(bodyOffset) {}
  bool lengthsFit() const;

  std::span<const std::byte> bytes_;
  std::size_t bodyOffset_;
};

// The image of a model. The name must have at most kMostNameUnits units.
std::vector<std::byte> writeModelImage(ZORAlgorithmCode algorithm, std::u16string_view name,
                                       std::u16string_view text, std::uint32_t creationTime);

}  // namespace zor
