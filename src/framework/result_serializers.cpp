/*
 * Turns an engine's record into its result text. Each public function adds up the room its
 * elements are likely to need, and the shared template reserves that room once and lets the
 * matching Into function append the elements. The room only saves reallocations: the string still
 * grows if a text turns out longer.
 */
#include "framework/result_serializers.h"

#include <string_view>

#include "framework/result_text.h"

namespace zor {
namespace {

// The room of a number's text in a result.
constexpr std::size_t kNumberRoom = 32;

// The room of an element of that name with a number: its format "<name>%s</name>" and the
// number's room.
constexpr std::size_t elementRoom(std::string_view name) {
  // For "predVal" this is 14 for the two names, 7 for the format and 32 for the number, 53 in all.
  return 2 * name.size() + std::string_view("<>%s</>").size() + kNumberRoom;
}

template <typename Record>
std::string serialized(const Record* record, std::size_t room,
                       void (*into)(std::string&, const Record&)) {
  std::string text;
  // No record gives an empty text, and the Into function, which takes a reference, is not called.
  if (record == nullptr) return text;
  text.reserve(room);
  into(text, *record);
  return text;
}

}  // namespace

std::string zorModelPredictedValueSerialize(const ZORModelPredictedValue* record) {
  constexpr std::size_t kRoom = elementRoom("predVal") + elementRoom("loQLabel") +
                                elementRoom("hiQLabel") + elementRoom("RegionID");
  return serialized(record, kRoom, zorModelPredictedValueSerializeInto);
}

std::string zorModelPredictedClassSerialize(const ZORModelPredictedClass* record) {
  constexpr std::size_t kRoom = elementRoom("ClassID") + elementRoom("Confidence");
  // The label's length is known only at run time, so it is added to the constant room. The record
  // is tested here as well, because this line runs before serialized sees a null pointer.
  const std::size_t label =
      record != nullptr && record->classLabel ? record->classLabel->size() : 0;
  return serialized(record, kRoom + label, zorModelPredictedClassSerializeInto);
}

std::string zorModelAssignedClusterSerialize(const ZORModelAssignedCluster* record) {
  constexpr std::size_t kRoom = elementRoom("ClusID1") + elementRoom("Score1") +
                                elementRoom("ClusID2") + elementRoom("Score2") +
                                elementRoom("Conf");
  return serialized(record, kRoom, zorModelAssignedClusterSerializeInto);
}

}  // namespace zor
