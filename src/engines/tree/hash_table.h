// A dictionary from category texts to small integers: 0, 1, 2, … in the order of insertion.
//
// Open addressing with linear probing over a slot table that doubles when its load passes the
// limit. The texts are owned by the table and never move, so views of them stay valid for the
// table's life. One thread at a time.
#pragma once

#include <deque>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace zor::tree {

class HashTable {
 public:
  // Modes of convert.
  static constexpr int kInsert = 0;
  static constexpr int kLookup = 1;

  HashTable(int size, float maxLoad);
  // A copy has the same slots, load limit and entries, with texts of its own.
  HashTable(const HashTable&) = default;
  HashTable& operator=(const HashTable&) = default;
  HashTable(HashTable&&) = default;
  HashTable& operator=(HashTable&&) = default;

  // The value of the text. An unknown text is entered in insert mode; in any other mode nothing
  // is entered and the result is count() + 1, which no entry has.
  int convert(std::string_view text, int mode);
  // The same for a number, taken as its text with six decimals ("2.500000").
  int convert(float value, int mode);
  // The value of the text, or -1. Unlike convert, this never changes the table.
  int lookup(std::string_view text) const;
  // The text of a value; empty when no entry has it.
  std::string_view lookup(int value) const;

  int count() const { return static_cast<int>(keys_.size()); }
  int size() const { return static_cast<int>(slots_.size()); }
  // Length + 1 of the longest text, 0 when empty.
  int maxSize() const;
  // The texts by value: entry v is the text whose value is v.
  std::vector<std::string> gen_map() const;
  // The count, then every entry in slot order as "(text -> value)" followed by a tab.
  void display(std::ostream& os) const;

 private:
  unsigned hash(std::string_view text) const;
  // The slot that holds the text, or the free slot where it would go.
  std::size_t probe(std::string_view text) const;
  void expand();

  std::vector<int> slots_;  // The value of the entry in a slot, -1 for a free one.
  std::deque<std::string> keys_;
  float maxLoad_;
};

}  // namespace zor::tree
