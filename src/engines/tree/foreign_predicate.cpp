/*
 * Compiles predicate elements into a flat vector of items and evaluates them against records in
 * three-valued logic. compile() lays out each compound's children side by side and returns the
 * root's index, which evaluate() later takes. Defects found in a simple predicate do not stop
 * compilation: they are stored as item kinds, and their messages are raised for each record that
 * reaches them. All compiled roots share the item vector and one evaluation stack.
 */
#include "engines/tree/foreign_predicate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "anacore/messages/message_service.h"
#include "anacore/text/numbers.h"
#include "engines/tree/messages.h"
#include "engines/tree/run_settings.h"

namespace zor::tree {
namespace {

constexpr std::uint8_t kNoOperator = 6;

std::string attribute(const DOM_Element& element, std::string_view name) {
  return element.getAttributeValue(name).value_or(std::string());
}

// Return codes are ordered with the more severe ones lower, so the minimum keeps the worst seen so
// far.
void lower(ReturnCode& worst, ReturnCode code) { worst = std::min(worst, code); }

}  // namespace

int relMapping(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, int>, 6> kOperators{{
      {"equal", 0},
      {"lessThan", 2},
      {"lessOrEqual", 3},
      {"greaterThan", 4},
      {"greaterOrEqual", 5},
      {"notEqual", 1},
  }};
  for (const auto& [name, code] : kOperators) {
    if (text == name) return code;
  }
  return kNoOperator;
}

// Resolves the field, then the value and operator, into one item. The first defect found decides
// the kind, so a continuous predicate with both a bad number and a bad operator reports only the
// number.
PredicateProgram::Item PredicateProgram::compileSimple(
    const DOM_Element& element, const TextMap<int>& names,
    std::span<const std::unique_ptr<Feature>> features) const {
  Item item;
  item.field = attribute(element, "field");
  const auto found = names.find(item.field);
  if (found == names.end()) {
    item.kind = Kind::kUnknownField;
    return item;
  }
  const Feature& feature = *features[found->second];
  item.feature = found->second;
  if (feature.type != Continuous && feature.type != Categorical) {
    item.kind = Kind::kOnTarget;
    return item;
  }
  const std::string operatorText = attribute(element, "operator");
  const std::string value = attribute(element, "value");
  item.op = static_cast<std::uint8_t>(relMapping(operatorText));
  if (feature.type == Continuous) {
    // An endless or undefined bound would send every record the same way, whatever its value.
    const auto number = zorStringToRealC(value);
    if (!number || !std::isfinite(*number)) {
      item.kind = Kind::kBadNumber;
      item.detail = value;
    } else if (item.op == kNoOperator) {
      item.kind = Kind::kBadOperator;
      item.message = msg::kBadNumericOperator;
      item.detail = operatorText;
    } else {
      item.kind = Kind::kCompare;
      item.number = *number;
    }
    return item;
  }
  // Categories have no order: only equal (0) and notEqual (1) pass, and the code for an
  // unrecognised operator is rejected here as well.
  if (item.op > 1) {
    item.kind = Kind::kBadOperator;
    item.message = msg::kBadCategoryOperator;
    item.detail = operatorText;
    return item;
  }
  // Every value of a predicate is in the table since open; -1 would match no record.
  item.kind = Kind::kCategory;
  item.category = feature.categorical().table.lookup(value);
  return item;
}

// Walks the element tree with an explicit work list of element, reserved item index and depth. An
// item's slot exists before its element is compiled, so the order in which work is popped does not
// affect the layout.
std::optional<int> PredicateProgram::compile(const DOM_Element& element, const TextMap<int>& names,
                                             std::span<const std::unique_ptr<Feature>> features) {
  const int root = static_cast<int>(items_.size());
  items_.emplace_back();
  std::vector<std::tuple<DOM_Element, int, int>> work{{element, root, 1}};
  while (!work.empty()) {
    const auto [node, index, depth] = work.back();
    work.pop_back();
    maxDepth_ = std::max(maxDepth_, depth);
    Item item;
    if (node.elementHasTagName("True")) {
      item.kind = Kind::kTrue;
    } else if (node.elementHasTagName("Predicate")) {
      item = compileSimple(node, names, features);
    } else if (node.elementHasTagName("CompoundPredicate")) {
      // `depth` counts the compounds from the outermost down to this one.
      if (depth > kMaxPredicateNesting) {
        miningError(msg::kNestedTooDeeply, "CompoundPredicate", kMaxPredicateNesting);
        return std::nullopt;
      }
      // A missing or unrecognised booleanOperator is treated as "or".
      item.kind = Kind::kCompound;
      const std::string combine = attribute(node, "booleanOperator");
      item.combine = combine == "and"       ? Combine::kAnd
                     : combine == "xor"     ? Combine::kXor
                     : combine == "cascade" ? Combine::kCascade
                                            : Combine::kOr;
      // Children get consecutive slots at the current end. A root at 0 with three children has
      // first = 1 and count = 3, and the vector grows from 1 to 4; a compound among those children
      // then starts its own at 4 or later.
      item.first = static_cast<int>(items_.size());
      for (DOM_Node child = node.getFirstElementChild(); child;
           child = child.getNextElementSibling()) {
        work.emplace_back(child, item.first + item.count++, depth + 1);
      }
      items_.resize(items_.size() + item.count);
    }
    // Stored by index because the resize above may move the items. An element with none of the
    // three tags keeps the default kind and evaluates to false.
    items_[index] = std::move(item);
  }
  // The stack holds at most one frame per nesting level, so this reservation spares evaluate()
  // from allocating.
  stack_.reserve(maxDepth_ + 1);
  return root;
}

// Relies on the numbering false 0, true 1, unknown 2. For "or" and "and" the maximum lets an
// unknown stick: "and" starts at 1, an unknown child makes it 2, and a later true leaves it at 2,
// while a false still decides at once. "xor" toggles between 0 and 1 and gives up on the first
// unknown; "cascade" takes the first known truth.
bool PredicateProgram::decides(Frame& frame, Combine combine, std::uint8_t truth) {
  switch (combine) {
    case Combine::kOr:
      if (truth == kTrue) return frame.result = kTrue, true;
      frame.result = std::max(frame.result, truth);
      return false;
    case Combine::kAnd:
      if (truth == kFalse) return frame.result = kFalse, true;
      frame.result = std::max(frame.result, truth);
      return false;
    case Combine::kXor:
      if (truth == kUnknown) return frame.result = kUnknown, true;
      frame.result ^= truth;
      return false;
    case Combine::kCascade:
      if (truth == kUnknown) return false;
      return frame.result = truth, true;
  }
  return false;
}

Truth PredicateProgram::evaluateSimple(const Item& item, std::span<const float> values,
                                       std::span<const unsigned char> valid,
                                       ReturnCode& worst) const {
  switch (item.kind) {
    case Kind::kTrue:
      return kTrue;
    case Kind::kFalse:
    case Kind::kCompound:
      return kFalse;
    case Kind::kUnknownField:
      lower(worst, miningError(msg::kPredicateFieldUnknown, item.field));
      return kTrue;
    case Kind::kOnTarget:
      lower(worst, miningError(msg::kPredicateNotEvaluated, item.field));
      return kTrue;
    default:
      break;
  }
  // The kinds handled above raise their messages even for an invalid value; those below are
  // reached only with a valid one.
  if (valid[item.feature] == 0) return kUnknown;
  const float value = values[item.feature];
  switch (item.kind) {
    case Kind::kCompare: {
      const double x = value;
      const double y = item.number;
      bool holds = false;
      switch (item.op) {
        case 0:
          holds = x == y;
          break;
        case 1:
          holds = x != y;
          break;
        case 2:
          holds = x < y;
          break;
        case 3:
          holds = x <= y;
          break;
        case 4:
          holds = x > y;
          break;
        // Only code 5 arrives here, since compileSimple gives code 6 another kind.
        default:
          holds = x >= y;
          break;
      }
      return holds ? kTrue : kFalse;
    }
    case Kind::kCategory: {
      const bool equal = static_cast<int>(value) == item.category;
      // True for equal with a match or notEqual without one. A category unknown to the model has
      // an index that matches nothing, so notEqual holds for it.
      return (item.op == 0) == equal ? kTrue : kFalse;
    }
    case Kind::kBadNumber:
      lower(worst, miningError(msg::kPredicateValueNotNumber, item.field, item.detail));
      lower(worst, miningError(msg::kPredicateNotEvaluated, item.field));
      return kTrue;
    default:
      lower(worst, miningError(item.message, item.field, item.detail));
      return kTrue;
  }
}

// Alternates between descending to an item and handing its truth up. Children run in order and
// stop once their compound is decided, so messages of the skipped ones are not raised.
Truth PredicateProgram::evaluate(int root, std::span<const float> values,
                                 std::span<const unsigned char> valid, ReturnCode& worst) const {
  stack_.clear();
  int next = root;
  for (;;) {
    std::uint8_t truth = kFalse;
    bool ready = false;
    if (next >= 0) {
      const Item& item = items_[next];
      if (item.kind == Kind::kCompound) {
        // The starting value is also the result of a compound without children, and for "cascade"
        // of one whose children are all unknown.
        const std::uint8_t start = item.combine == Combine::kAnd       ? kTrue
                                   : item.combine == Combine::kCascade ? kUnknown
                                                                       : kFalse;
        stack_.push_back({next, 0, start});
      } else {
        truth = evaluateSimple(item, values, valid, worst);
        ready = true;
      }
      // With -1 and no truth ready, the next pass resumes the compound on top of the stack.
      next = -1;
    }
    if (!ready) {
      Frame& frame = stack_.back();
      const Item& compound = items_[frame.item];
      if (frame.next < compound.count) {
        next = compound.first + frame.next++;
        continue;
      }
      truth = frame.result;
      stack_.pop_back();
    }
    // Hands the truth up to the compounds that it decides.
    for (;;) {
      if (stack_.empty()) return static_cast<Truth>(truth);
      Frame& frame = stack_.back();
      // An undecided compound stays on the stack and goes on to its next child; a decided one
      // passes its result to its parent.
      if (!decides(frame, items_[frame.item].combine, truth)) break;
      truth = frame.result;
      stack_.pop_back();
    }
  }
}

}  // namespace zor::tree
