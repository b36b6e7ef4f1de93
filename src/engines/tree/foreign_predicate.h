// The split predicates of trees from other producers, compiled once at open.
//
// A PMML predicate element becomes a small program over field indexes, numbers and category ids,
// so scoring a record touches no document. Evaluation is three-valued (false 0, true 1, unknown 2)
// and raises the same messages that evaluating the element would. Nothing here recurses: nested
// compounds are walked with a stack that is sized at compile time.
//
// A program belongs to one classifier and is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "anacore/messages/return_code.h"
#include "anacore/text/words.h"
#include "anacore/xml/dom_node.h"
#include "engines/tree/feature.h"

namespace zor::tree {

enum Truth : std::uint8_t { kFalse = 0, kTrue = 1, kUnknown = 2 };

// The operator codes of a simple predicate: equal, notEqual, lessThan, lessOrEqual, greaterThan,
// greaterOrEqual, and 6 for anything else.
int relMapping(std::string_view text);

class PredicateProgram {
 public:
  // The index of the compiled element. Nothing when it nests too deeply (message 8667).
  // `names` gives the position of every feature, the predicted one included.
  std::optional<int> compile(const DOM_Element& element, const TextMap<int>& names,
                             std::span<const std::unique_ptr<Feature>> features);

  // The truth of a compiled element for a record. A message that evaluation raises lowers `worst`
  // to its severity.
  Truth evaluate(int root, std::span<const float> values, std::span<const unsigned char> valid,
                 ReturnCode& worst) const;

 private:
  enum class Kind : std::uint8_t {
    kTrue,
    kFalse,
    kCompound,
    kCompare,       // A continuous field against a number.
    kCategory,      // A categorical field against a category id.
    kUnknownField,  // Raises 8661 and counts as true.
    kOnTarget,      // Raises 8662 and counts as true.
    kBadNumber,     // Raises 8663 and 8662 and counts as true, for a valid value.
    kBadOperator,   // Raises its message and counts as true, for a valid value.
  };
  enum class Combine : std::uint8_t { kOr, kAnd, kXor, kCascade };

  struct Item {
    Kind kind = Kind::kFalse;
    Combine combine = Combine::kOr;
    std::uint8_t op = 6;
    int feature = -1;
    int first = 0;  // A compound's children are items first … first + count - 1.
    int count = 0;
    double number = 0.0;
    int category = -1;
    long message = 0;
    std::string field;  // Tokens of the messages.
    std::string detail;
  };
  struct Frame {
    int item;
    int next;
    std::uint8_t result;
  };

  Item compileSimple(const DOM_Element& element, const TextMap<int>& names,
                     std::span<const std::unique_ptr<Feature>> features) const;
  Truth evaluateSimple(const Item& item, std::span<const float> values,
                       std::span<const unsigned char> valid, ReturnCode& worst) const;
  // Takes a child's truth into a compound; true when that decides the compound.
  static bool decides(Frame& frame, Combine combine, std::uint8_t truth);

  std::vector<Item> items_;
  int maxDepth_ = 0;
  mutable std::vector<Frame> stack_;
};

}  // namespace zor::tree
