/*
 * Numbers distinct texts by their place in keys_ and finds them again through slots_, which holds
 * those numbers at hashed positions. Inserting, looking up and rebuilding all go through probe,
 * which ends only if a slot is free or the text is present; convert keeps a slot free by doubling
 * the table.
 */
#include "engines/tree/hash_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <ostream>

namespace zor::tree {

// At least one slot, since hash divides by the slot count.
HashTable::HashTable(int size, float maxLoad) : slots_(std::max(size, 1), -1), maxLoad_(maxLoad) {}

// The characters weighted 2, 20, 200, … in 32-bit arithmetic that wraps around.
unsigned HashTable::hash(std::string_view text) const {
  // "ab" gives 97 * 2 + 98 * 20 = 2154, which is slot 2 of 8. From the 32nd character on the
  // weight has wrapped to 0, so longer texts that differ only there share a slot and are told
  // apart by probe.
  std::uint32_t sum = 0;
  std::uint32_t weight = 2;
  for (const char c : text) {
    sum +=
        static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c))) * weight;
    weight *= 10;
  }
  return sum % static_cast<std::uint32_t>(slots_.size());
}

std::size_t HashTable::probe(std::string_view text) const {
  std::size_t slot = hash(text);
  while (slots_[slot] >= 0 && keys_[slots_[slot]] != text) slot = (slot + 1) % slots_.size();
  return slot;
}

int HashTable::convert(std::string_view text, int mode) {
  // Tested before the insertion and in every mode: with 4 slots and a limit of 0.5 the third text
  // still fits, and the next call doubles the table. It must precede probe, because expand moves
  // the entries.
  if (static_cast<float>(count()) / static_cast<float>(size()) > maxLoad_) expand();
  const std::size_t slot = probe(text);
  if (slots_[slot] >= 0) return slots_[slot];
  if (mode != kInsert) return count() + 1;
  // Taken before the text is appended, so the count is the new text's index in keys_.
  slots_[slot] = count();
  keys_.emplace_back(text);
  // A free slot always remains, so that every probe ends.
  if (count() == size()) expand();
  return count() - 1;
}

int HashTable::convert(float value, int mode) {
  // Room for the largest float written out in full with its six decimals.
  std::array<char, 64> text{};
  // Numbers that agree in six decimals become the same text and share one value.
  const auto end = std::to_chars(text.data(), text.data() + text.size(), static_cast<double>(value),
                                 std::chars_format::fixed, 6)
                       .ptr;
  return convert(std::string_view(text.data(), end - text.data()), mode);
}

int HashTable::lookup(std::string_view text) const { return slots_[probe(text)]; }

std::string_view HashTable::lookup(int value) const {
  return value >= 0 && value < count() ? std::string_view(keys_[value]) : std::string_view();
}

int HashTable::maxSize() const {
  std::size_t longest = 0;
  for (const std::string& key : keys_) longest = std::max(longest, key.size() + 1);
  return static_cast<int>(longest);
}

std::vector<std::string> HashTable::gen_map() const { return {keys_.begin(), keys_.end()}; }

void HashTable::display(std::ostream& os) const {
  os << count() << " items. " << '\n';
  for (const int value : slots_) {
    if (value >= 0) os << '(' << keys_[value] << " -> " << value << ")\t";
  }
  os << '\n' << std::flush;
}

void HashTable::expand() {
  slots_.assign(slots_.size() * 2, -1);
  // The values stay as they were; only their slots are worked out anew for the doubled size.
  for (int value = 0; value < count(); ++value) slots_[probe(keys_[value])] = value;
}

}  // namespace zor::tree
