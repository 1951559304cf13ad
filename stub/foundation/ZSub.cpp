/*
 * Reads and rebuilds delimited lists in place, with no state of their own. Count is the base
 * check: Item and ItemInt only accept an index below it, and ItemInt parses what Item returns.
 * Lookup searches a copy of the list for a key as text, not item by item. SetItem builds the new
 * list with NUL as a placeholder separator and picks the real delimiter only at the end.
 */
#include "ZSub.h"

#include "Text.h"

namespace stub {

const char SUB::kCandidates[10] = {'|', '*', '^', '!', '~', '@', '#', '$', '&', '\xFF'};

int SUB::Count(const std::string& list) {
  // "|a|b|" counts 2: the delimiters at positions 2 and 4. A lone "|" counts 0.
  if (list.empty() || list.front() != list.back()) return 0;
  const char d = list.front();
  int n = 0;
  for (size_t i = 1; i < list.size(); ++i)
    if (list[i] == d) ++n;
  return n;
}

std::string SUB::Item(const std::string& list, int index, const std::string& def) {
  if (index < 0 || index >= Count(list)) return def;
  const char d = list.front();
  size_t start = 1;
  // Each step jumps past one delimiter. Because index is below Count, find never returns npos
  // here.
  for (int i = 0; i < index; ++i) start = list.find(d, start) + 1;
  const size_t end = list.find(d, start);  // exists: index < Count
  if (end == start) return def;
  return list.substr(start, end - start);
}

int32_t SUB::ItemInt(const std::string& list, int index, int32_t def) {
  int64_t v;
  // The range check keeps the narrowing cast exact; anything outside int32_t gives def.
  if (!ParseInt64(Item(list, index), v) || v < INT32_MIN || v > INT32_MAX) return def;
  return static_cast<int32_t>(v);
}

std::string SUB::Lookup(const std::string& list, const std::string& key,
                        const std::string& defIfEmpty, const std::string& defIfMissing) {
  if (list.size() <= 2 || list.front() != list.back()) return defIfMissing;
  const std::string d(1, list.front());
  std::string search = d + key;
  if (key.empty() || key.back() != '=') search += '=';
  // Example: "|a=1| B =2|" with key "b" becomes "|a=1|B=2|". The code reads PosCI's result as
  // 1-based, with 0 meaning no match, so it gives 5 and start is 5-1+3=7, which returns "2".
  std::string work = ReplaceAll(list, d + " ", d);
  work = ReplaceAll(work, " =", "=");
  const size_t pos = PosCI(search, work);
  if (pos == 0) return defIfMissing;
  const size_t start = pos - 1 + search.size();
  size_t end = work.find(d[0], start);
  if (end == std::string::npos) end = work.size();
  if (end == start) return defIfEmpty;
  return work.substr(start, end - start);
}

std::string SUB::SetItem(const std::string& list, int index, const std::string& value) {
  const std::string src = list.empty() ? std::string("|") : list;
  const int count = Count(src);
  const int n = index >= count ? index + 1 : count;
  // One pass over the old items (Item per position would be quadratic).
  std::string work(1, '\0');
  size_t start = 1;
  for (int i = 0; i < n; ++i) {
    size_t end = std::string::npos;
    if (i < count) end = src.find(src.front(), start);
    if (i == index)
      work += value;
    else if (i < count)
      work.append(src, start, end - start);
    if (i < count) start = end + 1;
    work += '\0';
  }
  char d = src.front();
  // Old items cannot contain the old delimiter, so only the new value can put it into work.
  if (work.find(d) != std::string::npos) {
    d = '\0';
    for (char c : kCandidates)
      if (work.find(c) == std::string::npos) {
        d = c;
        break;
      }
  }
  if (d != '\0')
    for (char& c : work)
      if (c == '\0') c = d;
  return work;
}

}  // namespace stub
