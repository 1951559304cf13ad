// The shortcut-removal rule, for the narrow texts of the agent and the wide
// ones of the engine.
#include "ShortcutRule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(ShortcutRule, OnlyALinkIntoTheFolderGoes) {
  const std::string folder = "C:\\Users\\u\\AppData\\Local\\Programs\\Kolvar";
  const struct {
    const char* link;
    const char* target;
    bool goes;
  } cases[] = {
      {"C:\\Start\\Kolvar.lnk", "C:\\Users\\u\\AppData\\Local\\Programs\\Kolvar\\kolvar.exe", true},
      {"C:\\Start\\Kolvar.LNK", "c:\\users\\U\\appdata\\local\\programs\\kolvar\\a\\b.exe", true},
      // Not a shortcut: a document named in a damaged settings file.
      {"C:\\Users\\u\\Documents\\report.doc",
       "C:\\Users\\u\\AppData\\Local\\Programs\\Kolvar\\kolvar.exe", false},
      {"C:\\Start\\Kolvar.lnk.txt", "C:\\Users\\u\\AppData\\Local\\Programs\\Kolvar\\k.exe", false},
      {"C:\\Start\\.lnk", "C:\\Users\\u\\AppData\\Local\\Programs\\Kolvar\\kolvar.exe", false},
      // Pointed elsewhere by a later install, or at a folder that only
      // starts with the same letters, or at the folder itself.
      {"C:\\Start\\Kolvar.lnk", "D:\\Kolvar\\kolvar.exe", false},
      {"C:\\Start\\Kolvar.lnk", "C:\\Users\\u\\AppData\\Local\\Programs\\Kolvar2\\kolvar.exe",
       false},
      {"C:\\Start\\Kolvar.lnk", "C:\\Users\\u\\AppData\\Local\\Programs\\Kolvar", false},
      {"C:\\Start\\Kolvar.lnk", "C:\\Users\\u\\AppData\\Local\\Programs\\Kolvar\\", false},
      // A target that could not be read.
      {"C:\\Start\\Kolvar.lnk", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shortcut_rule::MayRemoveShortcut(std::string(c.link), std::string(c.target), folder),
              c.goes)
        << c.link << " -> " << c.target;
    EXPECT_EQ(shortcut_rule::MayRemoveShortcut(std::string(c.link), std::string(c.target),
                                               folder + "\\"),
              c.goes)
        << "folder with a trailing separator: " << c.link << " -> " << c.target;
  }
  const std::wstring wide = L"C:\\Apps\\\x041a\x043e\x043b\x044c\x0432\x0430\x0440";
  EXPECT_TRUE(shortcut_rule::MayRemoveShortcut(std::wstring(L"C:\\S\\K.lnk"),
                                               wide + L"\\kolvar.exe", wide));
  EXPECT_FALSE(shortcut_rule::MayRemoveShortcut(std::wstring(L"C:\\S\\K.lnk"),
                                                std::wstring(L"C:\\Apps\\kolvar.exe"), wide));
}

// A shell link file's bytes: the header, an item id list when `withIds`,
// the location information with `base` and `suffix`.
std::string LinkBytes(const std::string& base, const std::string& suffix, bool withIds) {
  auto u32 = [](std::uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  };
  std::string header = u32(0x4C) + std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
  header += u32(withIds ? 3 : 2);  // flags at 0x14
  header.resize(0x4C, '\0');
  std::string ids = withIds ? std::string("\x04\x00\x02\x00", 4) + "ab" : "";
  const std::string volume = u32(16) + u32(3) + u32(0) + u32(16);  // a fixed drive, no label
  const std::uint32_t baseAt = 0x1C + std::uint32_t(volume.size());
  const std::uint32_t suffixAt = baseAt + std::uint32_t(base.size()) + 1;
  std::string info = u32(0) + u32(0x1C) + u32(1) + u32(0x1C) + u32(baseAt) + u32(0) + u32(suffixAt);
  info += volume + base + '\0' + suffix + '\0';
  info.replace(0, 4, u32(std::uint32_t(info.size())));
  return header + ids + info + u32(0);
}

TEST(ShortcutRule, TheLinkFileNamesItsTarget) {
  const std::string target = "C:\\Apps\\Kolvar\\kolvar-update.exe";
  EXPECT_EQ(shortcut_rule::ShellLinkLocalPath(LinkBytes(target, "", false)), target);
  EXPECT_EQ(shortcut_rule::ShellLinkLocalPath(LinkBytes(target, "", true)), target);
  EXPECT_EQ(shortcut_rule::ShellLinkLocalPath(LinkBytes("C:\\Apps\\", "Kolvar\\k.exe", false)),
            "C:\\Apps\\Kolvar\\k.exe");
  // Not a link, or a damaged one: no target, never a read past the end.
  const std::string good = LinkBytes(target, "", true);
  std::string otherClass = good;
  otherClass[4] = 0x02;
  std::string noLocation = good;
  noLocation[0x14] = 1;
  std::string longIds = good;  // an item id list said to run past the end
  longIds[0x4C] = '\xFF';
  longIds[0x4C + 1] = '\xFF';
  std::string farBase = good;
  farBase.replace(0x4C + 8 + 16, 4, std::string("\xF0\xFF\xFF\x7F", 4));
  for (const std::string& bad :
       {std::string(), std::string("link"), otherClass, noLocation, longIds, farBase,
        good.substr(0, 0x4C), good.substr(0, 0x4C + 8 + 20), good.substr(0, good.size() - 30)}) {
    EXPECT_EQ(shortcut_rule::ShellLinkLocalPath(bad), "") << bad.size();
  }
}

}  // namespace
