// Delimited lists: the stub's way of keeping several texts in one.
//
// A list is a text whose first character is its delimiter and which ends with
// that same character: "|Error|Attention|Confirm|" holds three items, numbered
// from 0. "||JAN|FEB|" holds an empty item 0. Items may be key=value pairs,
// read with Lookup. The class has no state; every operation is a pure function
// of its arguments and never fails: a malformed list simply has no items.
#pragma once

#include <cstdint>
#include <string>

namespace stub {

class SUB {
 public:
  // Delimiters tried, in this order, when SetItem has to rebuild a list whose
  // own delimiter occurs in one of the items.
  static const char kCandidates[10];

  // Number of items: 0 for an empty text or when the first and last
  // characters differ; otherwise the number of delimiters after the first.
  static int Count(const std::string& list);

  // Item `index` (0-based); `def` when the item is empty or does not exist.
  static std::string Item(const std::string& list, int index,
                          const std::string& def = std::string());

  // Item `index` read as a signed 32-bit decimal number; `def` when it is
  // missing, empty, not a number or out of range.
  static int32_t ItemInt(const std::string& list, int index, int32_t def);

  // Value of the item "key=value" whose key matches ignoring case. Blanks
  // after a delimiter and before "=" are ignored, blanks after "=" are part of
  // the value. `defIfEmpty` when the key is there with an empty value,
  // `defIfMissing` when it is not there or the text is not a list. A key given
  // with its trailing "=" is accepted as well.
  static std::string Lookup(const std::string& list, const std::string& key,
                            const std::string& defIfEmpty,
                            const std::string& defIfMissing);

  // A new list with item `index` set to `value`; missing items up to `index`
  // are added empty. An empty text counts as "|". When an item contains the
  // list's delimiter, the whole list switches to the first candidate that
  // occurs in no item; when all ten occur, the items stay separated by NUL
  // characters (Count/Item still read such a list). A negative index rebuilds
  // the list unchanged.
  static std::string SetItem(const std::string& list, int index,
                             const std::string& value);
};

}  // namespace stub
