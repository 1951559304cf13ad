#include "ZSub.h"

#include <gtest/gtest.h>

#include <string>

namespace stub {

using std::string;

TEST(ZSub, CountAndItem) {
  struct Case {
    string list;
    int count;
    int index;
    string item;  // with default "D"
  } cases[] = {
      {"|a|b|", 2, 0, "a"},
      {"|a|b|", 2, 1, "b"},
      {"|a|b|", 2, 2, "D"},
      {"|", 0, 0, "D"},
      {"", 0, 0, "D"},
      {"|a|b", 0, 0, "D"},
      {"|a||c|", 3, 1, "D"},  // empty item gives the default
      {"|a||c|", 3, 2, "c"},
      {"|a||c|", 3, 3, "D"},
      {"|a||c|", 3, -1, "D"},
      {"||JAN|FEB|", 3, 2, "FEB"},
      {"||JAN|FEB|", 3, 0, "D"},
      {"*x|y*z*", 2, 0, "x|y"},
      {"||", 1, 0, "D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list + " @" + std::to_string(c.index));
    EXPECT_EQ(c.count, SUB::Count(c.list));
    EXPECT_EQ(c.item, SUB::Item(c.list, c.index, "D"));
  }
}

TEST(ZSub, ItemInt) {
  const string list = "|12| -7 |x|99999999999|2147483647|-2147483648||";
  EXPECT_EQ(12, SUB::ItemInt(list, 0, 5));
  EXPECT_EQ(-7, SUB::ItemInt(list, 1, 5));
  EXPECT_EQ(5, SUB::ItemInt(list, 2, 5));  // not a number
  EXPECT_EQ(5, SUB::ItemInt(list, 3, 5));  // beyond 32 bits
  EXPECT_EQ(2147483647, SUB::ItemInt(list, 4, 5));
  EXPECT_EQ(INT32_MIN, SUB::ItemInt(list, 5, 5));
  EXPECT_EQ(5, SUB::ItemInt(list, 6, 5));  // empty
  EXPECT_EQ(5, SUB::ItemInt(list, 7, 5));  // missing
}

TEST(ZSub, Lookup) {
  struct Case {
    string list, key, expected;
  } cases[] = {
      {"|A =1| B =2|", "b", "2"},
      {"|A =1| B =2|", "a", "1"},
      {"|A =1| B =2|", "A=", "1"},   // key given with its "="
      {"|A= 1|", "a", " 1"},         // a blank after "=" belongs to the value
      {"|A=|B=2|", "a", "<empty>"},
      {"|A=1|", "c", "<missing>"},
      {"|AB=1|", "b", "<missing>"},  // keys match whole, not their tails
      {"/X=1/Y=two/", "y", "two"},
      {"|a", "a", "<missing>"},
      {"||", "", "<missing>"},
      {"", "a", "<missing>"},
      {"|url=http://h/p?a=b|", "URL", "http://h/p?a=b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list + " key " + c.key);
    EXPECT_EQ(c.expected, SUB::Lookup(c.list, c.key, "<empty>", "<missing>"));
  }
}

TEST(ZSub, SetItem) {
  struct Case {
    string list;
    int index;
    string value, expected;
  } cases[] = {
      {"|a|b|", 3, "d", "|a|b||d|"},
      {"|a|b|", 0, "x", "|x|b|"},
      {"|a|b|", 1, "", "|a||"},
      {"", 0, "v", "|v|"},
      {"", 2, "v", "|||v|"},
      {"|a|b|", 0, "x|y", "*x|y*b*"},  // the delimiter inside an item
      {"*a*b*", 1, "c", "*a*c*"},      // a list keeps its own delimiter
      {"*a*b*", 1, "|*", "^a^|*^"},
      {"|a|b|", -1, "x", "|a|b|"},
      {"|a|b", 0, "x", "|x|"},  // not a list: no items to keep
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list + " @" + std::to_string(c.index) + " = " + c.value);
    const string got = SUB::SetItem(c.list, c.index, c.value);
    EXPECT_EQ(c.expected, got);
    if (c.index >= 0) {
      EXPECT_EQ(c.value.empty() ? "D" : c.value, SUB::Item(got, c.index, "D"));
    }
  }
}

TEST(ZSub, SetItemFallsBackThroughEveryCandidate) {
  // Each candidate delimiter in turn appears in the value; the next free one
  // is chosen, and with all ten taken the items stay NUL-separated.
  string value;
  for (int i = 0; i < 10; ++i) {
    const string got = SUB::SetItem("|a|", 1, value);
    EXPECT_EQ(SUB::kCandidates[i], got[0]) << i;
    EXPECT_EQ(value.empty() ? "D" : value, SUB::Item(got, 1, "D"));
    value += SUB::kCandidates[i];
  }
  const string all = SUB::SetItem("|a|", 1, value);
  EXPECT_EQ('\0', all[0]);
  EXPECT_EQ(2, SUB::Count(all));
  EXPECT_EQ(value, SUB::Item(all, 1));
}

TEST(ZSub, HostileInputDoesNotCrash) {
  const string nul("|a\0b|c|", 7);
  EXPECT_EQ(2, SUB::Count(nul));
  EXPECT_EQ(string("a\0b", 3), SUB::Item(nul, 0));
  const string lead = "\x81" "a\x81" "b\x81";  // a delimiter that is a lead byte elsewhere
  EXPECT_EQ(2, SUB::Count(lead));
  EXPECT_EQ("b", SUB::Item(lead, 1));
  const string big(100000, '|');
  EXPECT_EQ(99999, SUB::Count(big));
  EXPECT_EQ("D", SUB::Item(big, 99998, "D"));
  EXPECT_EQ("<m>", SUB::Lookup(big, "k", "<e>", "<m>"));
  EXPECT_EQ(SUB::Count(big), SUB::Count(SUB::SetItem(big, 5, "x")));
  EXPECT_EQ(string(1, '\0') + "=", SUB::Lookup(string("|\0=\0=|", 6), string(1, '\0'), "", "m").substr(0, 2));
}

}  // namespace stub
