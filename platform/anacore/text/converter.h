// Conversion between one code page and Unicode, on ICU. A converter keeps state while it works:
// it belongs to one statement and is used by one thread at a time. Characters that the other side
// lacks become its substitution character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct UConverter;

namespace zor {

class Converter {
 public:
  // The code page of the system's own files and of all text inside the libraries: UTF-8.
  static constexpr long kSystemCodePage = 0;
  // The longest text, in bytes or units, that a conversion takes: ICU counts in 32 bits, and one
  // character may grow fourfold. A longer one fails as memory that runs out.
  static constexpr std::size_t kLongestText = std::numeric_limits<std::int32_t>::max() / 4;

  // Nothing when ICU does not know the encoding.
  static std::optional<Converter> createConverter(std::string_view encoding);
  static std::optional<Converter> createConverter(long codePage);

  // The canonical name of the encoding.
  std::string getConverterName() const;
  bool isUTF8() const { return isUTF8_; }

  // A converter of UTF-16 or UTF-32 that takes its byte order from a byte-order mark reads bytes
  // without one as big-endian, while the parser takes the order that a document is written in.
  // For such a converter and a document without a mark whose first character is ASCII, as every
  // markup's is, this is the converter of the order that the document is written in; otherwise
  // nothing.
  std::optional<Converter> inOrderOf(std::string_view document) const;

  std::u16string toUTF16(std::string_view bytes) const;
  std::string fromUTF16(std::u16string_view units) const;
  std::string toUTF8(std::string_view bytes) const;
  std::string fromUTF8(std::string_view text) const;

 private:
  struct Close {
    void operator()(UConverter* converter) const;
  };

  explicit Converter(UConverter* converter);

  std::unique_ptr<UConverter, Close> converter_;
  bool isUTF8_;
};

}  // namespace zor
