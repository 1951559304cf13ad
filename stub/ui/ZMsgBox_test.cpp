#include "ZMsgBox.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace stub {

namespace {

std::string BoldText(const MarkedText& m) {
  std::string out;
  for (const BoldRange& r : m.bold) out += "[" + m.plain.substr(r.start, r.length) + "]";
  return out;
}

TEST(ApplyMarkup, Table) {
  struct Case {
    const char* in;
    const char* plain;
    const char* bold;  // bold texts in order, each in brackets
  } const cases[] = {
      {"a<b>b</b>c<P>d", "abc\r\nd", "[b]"},
      {"</b>x<b>y", "xy", ""},  // closing tag before the opening: nothing bold
      {"<B>x", "x", ""},
      {"<B>one</B> and <b>two</B>", "one and two", "[one][two]"},
      {"<b></b>x", "x", "[]"},
      {"a<p>b<P>c<T>d<t>e", "a\r\nb\r\nc\td\te", ""},
      {"a\\\\nb\\\\tc", "a\r\nb\tc", ""},
      {"a\\\\Nb\\nc\\\\T", "a\\\\Nb\\nc\\\\T", ""},  // only lower case, only two backslashes
      {"<<b>HEAD</b><P><P>text<P>", "HEAD\r\n\r\ntext\r\n", "[HEAD]"},
      {"<<B>x", "<x", ""},  // the leading-"<<b>" rule is exact
      {"Insert <DRIVE> and <HTML>", "Insert <DRIVE> and <HTML>", ""},
      {"x</B></b>y", "xy", ""},
      {"", "", ""},
      // Removing "<B>" from "<<B>B>" joins a new tag; the loop still ends.
      {"<<B>B>z</b>", "z", "[]"},
  };
  for (const Case& c : cases) {
    const MarkedText m = ApplyMarkup(c.in);
    EXPECT_EQ(c.plain, m.plain) << c.in;
    EXPECT_EQ(c.bold, BoldText(m)) << c.in;
  }
}

// Nested tags: the outer "<B>" takes the first "</B>" and its range is
// counted while the inner tag is still in the text; ranges are not shifted
// afterwards, so the first one runs past the end of the plain text.
TEST(ApplyMarkup, NestedTagsGiveUnshiftedRanges) {
  const MarkedText m = ApplyMarkup("<b>a<b>b</b>c</b>");
  EXPECT_EQ("abc", m.plain);
  ASSERT_EQ(2u, m.bold.size());
  EXPECT_EQ(0, m.bold[0].start);
  EXPECT_EQ(5, m.bold[0].length);
  EXPECT_EQ(1, m.bold[1].start);
  EXPECT_EQ(2, m.bold[1].length);
}

// The bold-range rules written the plain way (search from the start, erase,
// repeat), as the model the faster parser must agree with.
MarkedText ModelBold(std::string s) {
  auto find = [](const std::string& t, const std::string& tag) {
    for (size_t i = 0; i + tag.size() <= t.size(); ++i) {
      size_t k = 0;
      while (k < tag.size() && toupper(static_cast<unsigned char>(t[i + k])) == tag[k]) ++k;
      if (k == tag.size()) return i;
    }
    return std::string::npos;
  };
  MarkedText m;
  for (size_t p; (p = find(s, "<B>")) != std::string::npos;) {
    s.erase(p, 3);
    const size_t q = find(s, "</B>");
    if (q != std::string::npos && q >= p) {
      s.erase(q, 4);
      m.bold.push_back({static_cast<int>(p), static_cast<int>(q - p)});
    }
  }
  // Leftover closing tags go in one pass, like any replace-all: a tag that
  // this removal joins stays.
  for (size_t q; (q = find(s, "</B>")) != std::string::npos;) {
    m.plain += s.substr(0, q);
    s.erase(0, q + 4);
  }
  m.plain += s;
  return m;
}

TEST(ApplyMarkup, AgreesWithTheModelOnRandomTagSoup) {
  // Pieces of tags, so that removals join new tags across their edges.
  const char* const pieces[] = {"<b>", "<B>", "</b>", "</B>", "<", "/", "b", "B", ">",
                                "</", "B>", "<<", "x", "y"};
  std::mt19937 rng(12345);
  for (int round = 0; round < 50000; ++round) {
    std::string text;
    for (int n = rng() % 12; n > 0; --n) text += pieces[rng() % (sizeof pieces / sizeof *pieces)];
    if (text.compare(0, 4, "<<b>") == 0) continue;  // the leading rule is not modelled
    const MarkedText got = ApplyMarkup(text);
    const MarkedText want = ModelBold(text);
    ASSERT_EQ(want.plain, got.plain) << text;
    ASSERT_EQ(want.bold.size(), got.bold.size()) << text;
    for (size_t i = 0; i < want.bold.size(); ++i) {
      ASSERT_EQ(want.bold[i].start, got.bold[i].start) << text;
      ASSERT_EQ(want.bold[i].length, got.bold[i].length) << text;
    }
  }
}

// Long hostile texts (thousands of unmatched or nested tags) finish and keep
// every other character.
TEST(ApplyMarkup, LongHostileTexts) {
  std::string opens, closes, pairs;
  for (int i = 0; i < 100000; ++i) opens += "<b>";
  for (int i = 0; i < 100000; ++i) closes += "</B>x<B>";
  for (int i = 0; i < 20000; ++i) pairs += "<b>y</b><P>";
  EXPECT_EQ("", ApplyMarkup(opens).plain);
  EXPECT_EQ(std::string(100000, 'x'), ApplyMarkup(closes).plain);
  const MarkedText m = ApplyMarkup(pairs);
  ASSERT_EQ(20000u, m.bold.size());
  EXPECT_EQ(3 * 19999, m.bold.back().start);
  EXPECT_EQ(1, m.bold.back().length);
  const std::string withNul("a\0<b>b\0</b>", 11);
  EXPECT_EQ(std::string("a\0b\0", 4), ApplyMarkup(withNul).plain);
}

TEST(ApplyMarkup, RangesCountLineBreaksAsTwoCharacters) {
  const MarkedText m = ApplyMarkup("x<P><b>yz</b>");
  ASSERT_EQ(1u, m.bold.size());
  EXPECT_EQ(3, m.bold[0].start);
  EXPECT_EQ(2, m.bold[0].length);
}

TEST(WithCaptionHeader, StandardCaptionsUpperCasedOthersKept) {
  auto upper = [](const std::string& s) {
    std::string u = s;
    for (char& c : u) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return u;
  };
  EXPECT_EQ("<<b>ERROR</b><P><P>Disk full<P>", WithCaptionHeader("Disk full", "Error", upper));
  EXPECT_EQ("<<b>CONFIRM</b><P><P>x<P>", WithCaptionHeader("x", "Confirm", upper));
  // "\xCE\xF8\xE8\xE1\xEA\xE0" is a Russian caption in code page 1251.
  EXPECT_EQ("<<b>\xCE\xF8\xE8\xE1\xEA\xE0</b><P><P>x<P>",
            WithCaptionHeader("x", "\xCE\xF8\xE8\xE1\xEA\xE0", upper));
  EXPECT_EQ("<<b>My Setup</b><P><P>x<P>", WithCaptionHeader("x", "My Setup", upper));

  const MarkedText shown = ApplyMarkup(WithCaptionHeader("Disk full", "Error", upper));
  EXPECT_EQ("ERROR\r\n\r\nDisk full\r\n", shown.plain);
  EXPECT_EQ("[ERROR]", BoldText(shown));
}

TEST(MessageLineHeight, GothicFaceGetsOneMore) {
  EXPECT_EQ(15, MessageLineHeight(13, 2, "Tahoma"));
  EXPECT_EQ(16, MessageLineHeight(13, 2, "  ms pgothic "));
  EXPECT_EQ(15, MessageLineHeight(13, 2, "MS Gothic"));
}

// Every character is 10 pixels wide; "W" is 1000.
int FakeWidth(const std::string& s) {
  int w = 0;
  for (char c : s) w += c == 'W' ? 1000 : 10;
  return w;
}

TEST(MeasureMessage, Table) {
  struct Case {
    const char* text;
    int width, height;  // with a line height of 10
  } const cases[] = {
      {"W", 600, 20},             // 1000 px: capped at 600, two lines
      {"abc", 40, 10},            // 30 + 10
      {"", 20, 10},               // measured as one blank
      {"ab\r\ncdef", 50, 20},
      {"ab\r\n", 30, 10},         // a final break adds nothing
      {"ab\r\n\r\ncd", 30, 30},   // an inner empty line counts
      {"ab\r\n\r\n", 30, 20},
      {"\r\nab", 30, 20},
      {"a\nb", 20, 20},           // a bare LF breaks as well
  };
  for (const Case& c : cases) {
    const TextExtent e = MeasureMessage(c.text, 10, FakeWidth);
    EXPECT_EQ(c.width, e.width) << c.text;
    EXPECT_EQ(c.height, e.height) << c.text;
  }
  // 59 characters: 590 px, one line; 60 characters: 600 px, two lines.
  EXPECT_EQ(10, MeasureMessage(std::string(59, 'x'), 10, FakeWidth).height);
  EXPECT_EQ(20, MeasureMessage(std::string(60, 'x'), 10, FakeWidth).height);
}

TEST(WidenForBold, StopsAtFirstWidthThatFits) {
  std::vector<int> tried;
  // The control needs 3 lines below 230 px and 2 from there on.
  auto control = [&](int w) {
    tried.push_back(w);
    return TextExtent{w + 5, w < 230 ? 30 : 20};
  };
  EXPECT_EQ(230, WidenForBold(200, 20, control));
  EXPECT_EQ((std::vector<int>{200, 210, 220, 230}), tried);
}

TEST(WidenForBold, AllTriesFailGivesLargestRequestPlusTen) {
  int calls = 0;
  auto control = [&](int w) {
    ++calls;
    return TextExtent{w == 250 ? 999 : w, 50};  // never fits
  };
  EXPECT_EQ(1009, WidenForBold(200, 20, control));
  EXPECT_EQ(21, calls);
}

TEST(Layout, WindowSizeMargins) {
  // Narrow, short text: wide margins and the 360 minimum.
  BoxLayout l = LayoutMessageWindow(100, 20, 3, 3, 19);
  EXPECT_EQ(360, l.windowWidth);              // 100 + 54 + 128 + 6 = 288
  EXPECT_EQ(20 + 36 + 90 + 6 + 19, l.windowHeight);
  l = LayoutMessageWindow(610, 39, 3, 3, 19);
  EXPECT_EQ(610 + 54 + 64 + 6, l.windowWidth);
  EXPECT_EQ(39 + 36 + 64 + 6 + 19, l.windowHeight);
  l = LayoutMessageWindow(199, 38, 0, 0, 0);
  EXPECT_EQ(199 + 54 + 128, l.windowWidth);
  EXPECT_EQ(38 + 36 + 90, l.windowHeight);
}

TEST(Layout, TextAndButtons) {
  BoxRect t = PlaceMessageText(400, 150, 101, 30);
  EXPECT_EQ(54 + (400 - 54 - 101) / 2, t.left);
  EXPECT_EQ((150 - 36 - 30) / 2, t.top);
  EXPECT_EQ(101, t.width);
  EXPECT_EQ(150 - 42 - 39, t.height);
  // Wider than the room: the offset goes negative and truncates toward zero.
  t = PlaceMessageText(100, 50, 51, 30);
  EXPECT_EQ(54 + (-5 / 2), t.left);
  EXPECT_EQ(54 - 2, t.left);
  EXPECT_EQ(-8, t.top);

  const BoxRect right = PlaceMessageButton(400, 150, 1, 2);
  const BoxRect left = PlaceMessageButton(400, 150, 0, 2);
  EXPECT_EQ(320, right.left);
  EXPECT_EQ(250, left.left);
  EXPECT_EQ(121, left.top);
  EXPECT_EQ(70, left.width);
  EXPECT_EQ(23, left.height);
  EXPECT_EQ(320, PlaceMessageButton(400, 150, 0, 1).left);
}

TEST(Keyboard, AltCharacterChoosesLeftmostBySecondCharacter) {
  const std::vector<std::string> en = {"&Yes", "&No"};
  EXPECT_EQ(0, AltCharButton(en, 'y', 'Y'));
  EXPECT_EQ(1, AltCharButton(en, 'N', 'N'));
  EXPECT_EQ(-1, AltCharButton(en, 'e', 'E'));
  // Cyrillic captions in code page 1251: "&\xC4\xE0" and "&\xCD\xE5\xF2".
  const std::vector<std::string> ru = {"&\xC4\xE0", "&\xCD\xE5\xF2"};
  EXPECT_EQ(0, AltCharButton(ru, '\xE4', '\xC4'));  // lower-case letter typed
  EXPECT_EQ(1, AltCharButton(ru, '\xCD', '\xCD'));
  EXPECT_EQ(0, AltCharButton({"&Ok", "&Ok"}, 'o', 'O'));
  EXPECT_EQ(-1, AltCharButton({"", "&"}, 'x', 'X'));
}

TEST(Keyboard, LetterChoosesRightmostAfterAmpersand) {
  EXPECT_EQ(0, LetterButton({"&Yes", "&No"}, 'Y'));
  EXPECT_EQ(1, LetterButton({"&Yes", "&No"}, 'N'));
  EXPECT_EQ(1, LetterButton({"&Retry", "&Run"}, 'R'));
  EXPECT_EQ(0, LetterButton({"Can&cel", "OK"}, 'C'));
  EXPECT_EQ(-1, LetterButton({"&Yes", "&No"}, 'E'));
  EXPECT_EQ(-1, LetterButton({"Yes&", "No"}, 'Y'));
  // Cyrillic captions cannot be chosen with A..Z.
  const std::vector<std::string> ru = {"&\xC4\xE0", "&\xCD\xE5\xF2"};
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(-1, LetterButton(ru, c)) << c;
}

TEST(Keyboard, FocusWraps) {
  EXPECT_EQ(1, NextFocus(0, 1, 2));
  EXPECT_EQ(0, NextFocus(1, 1, 2));
  EXPECT_EQ(1, NextFocus(0, -1, 2));
  EXPECT_EQ(0, NextFocus(0, 1, 1));
  EXPECT_EQ(-1, NextFocus(0, 1, 0));
}

TEST(BoxKinds, ButtonsAndCaptions) {
  auto yesNo = ButtonsOf(BoxKind::YesNo);
  ASSERT_EQ(2u, yesNo.size());
  EXPECT_EQ(2, yesNo[0].captionItem);
  EXPECT_EQ(6, yesNo[0].result);
  EXPECT_EQ(7, yesNo[1].result);
  auto okCancel = ButtonsOf(BoxKind::OkCancel);
  EXPECT_EQ(1, okCancel[1].captionItem);
  EXPECT_EQ(2, okCancel[1].result);
  EXPECT_EQ(1u, ButtonsOf(BoxKind::Error).size());
  EXPECT_EQ(1u, ButtonsOf(BoxKind::Attention).size());
  EXPECT_EQ(1, DefaultCaptionItem(BoxKind::Attention));
  EXPECT_EQ(2, DefaultCaptionItem(BoxKind::OkCancel));
}

}  // namespace

}  // namespace stub
