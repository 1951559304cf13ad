#include "LangKeys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace stub {

namespace {

TEST(LangKeys, EveryKeyOnceWithItsDefault) {
  std::size_t count = 0;
  const LangKey* keys = lang::AllKeys(&count);
  ASSERT_EQ(19u, count);
  std::set<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_TRUE(names.insert(keys[i].name).second) << keys[i].name;
    const LangKey* found = lang::FindKey(keys[i].name);
    ASSERT_NE(nullptr, found) << keys[i].name;
    EXPECT_STREQ(keys[i].fallback, found->fallback);
    // A default that names a placeholder must actually hold it.
    if (*keys[i].placeholder) {
      EXPECT_NE(std::string::npos, std::string(keys[i].fallback).find(keys[i].placeholder))
          << keys[i].name;
    }
  }
  for (const char* text : {"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s10",
                           "s11", "s12"})
    EXPECT_TRUE(names.count(text)) << text;
  EXPECT_EQ(nullptr, lang::FindKey("s9"));
  EXPECT_EQ(nullptr, lang::FindKey("btntext"));  // keys are case-sensitive
  EXPECT_EQ(nullptr, lang::FindKey(""));
}

TEST(LangKeys, DefaultsOfTheMessageBoxAndFont) {
  EXPECT_STREQ("|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|", lang::kBtnText.fallback);
  EXPECT_STREQ("Error", lang::kError.fallback);
  EXPECT_STREQ("Attention", lang::kAttention.fallback);
  EXPECT_STREQ("Confirm", lang::kConfirm.fallback);
  EXPECT_STREQ("0", lang::kCharset.fallback);
  EXPECT_STREQ("8", lang::kFontSize.fallback);
  EXPECT_STREQ("Tahoma", lang::kFontName.fallback);
  EXPECT_STREQ("Bad CRC!<P>This indicates that your setup file might be corrupted...",
               lang::kBadCrc.fallback);
}

TEST(LangKeys, FillPlaceholder) {
  struct Case {
    const LangKey* key;
    const char* text;
    const char* value;
    const char* want;
  } const cases[] = {
      {&lang::kInsertDisk, "Please insert <B>DISK #<DISK_NUM></B>", "2",
       "Please insert <B>DISK #2</B>"},
      {&lang::kTempDriveNote, "(<DRIVE>) and (<DRIVE>)", "C:", "(C:) and (C:)"},
      // The value holds the placeholder itself: replaced once, no loop.
      {&lang::kTempDriveNote, "<DRIVE>", "<DRIVE><DRIVE>", "<DRIVE><DRIVE>"},
      {&lang::kSpaceRequired, "no placeholder", "9", "no placeholder"},
      {&lang::kSpaceRequired, "", "9", ""},
      // Keys without a placeholder leave the text alone.
      {&lang::kCaption, "<DRIVE>", "x", "<DRIVE>"},
      // Only the key's own token is replaced.
      {&lang::kDownloadQuestion, "<SIZE> <DRIVE>", "12", "12 <DRIVE>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.want, lang::FillPlaceholder(*c.key, c.text, c.value)) << c.text;
}

// ------------------------------------------------ the delivered Russian entry

// Code page 1251 to UTF-8, for the letters the entry uses (ASCII and the
// Russian alphabet); anything else comes back as "?" so a stray byte fails.
std::string Cp1251ToUtf8(const std::string& in) {
  std::string out;
  for (unsigned char c : in) {
    unsigned cp;
    if (c < 0x80) cp = c;
    else if (c >= 0xC0) cp = 0x410 + (c - 0xC0);
    else if (c == 0xA8) cp = 0x401;
    else if (c == 0xB8) cp = 0x451;
    else cp = '?';
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// key -> raw value of the "[language Russian]" section, read the way the
// package builder reads it (blanks around key and value dropped).
std::map<std::string, std::string> ReadRussianEntry(std::string* raw) {
  std::ifstream in(KV_RUSSIAN_LANG, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  *raw = all.str();
  std::map<std::string, std::string> out;
  std::istringstream lines(*raw);
  std::string line, section;
  auto trim = [](std::string s) {
    const size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  };
  while (std::getline(lines, line)) {
    line = trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') { section = line; continue; }
    const size_t eq = line.find('=');
    if (section != "[language Russian]" || eq == std::string::npos) continue;
    out[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
  }
  return out;
}

TEST(RussianEntry, BytesAreCodePage1251AndHoldEveryKey) {
  std::string raw;
  const auto entry = ReadRussianEntry(&raw);
  ASSERT_FALSE(raw.empty()) << "cannot read " << KV_RUSSIAN_LANG;
  // Stored as single bytes: a UTF-8 conversion by an editor or by git would
  // bring in lead bytes 0xD0/0xD1 followed by continuation bytes.
  EXPECT_EQ(std::string::npos, raw.find("\xD0\x9E")) << "looks like UTF-8";
  EXPECT_EQ(std::string::npos, raw.find('\r')) << "line ends were converted";

  const std::map<std::string, std::string> want = {
      {"Charset", "204"},
      {"FontSize", "8"},
      {"FontName", "Tahoma"},
      {"s0", "Программа установки Zorvan"},
      {"s1", "Извлечение файлов..."},
      {"s2", "Zorvan извлекает файлы на временный диск (<DRIVE>)<P>"},
      {"s3", "Не хватает места на диске! (<DRIVE>)<P>"},
      {"s4", "<P>Необходимое дисковое пространство для установки: <T>  <SPACE_REQ> Мб<P>"},
      {"s5", "Доступное свободное место на временном диске: <T>  <SPACE_AVAIL> Мб<P>"},
      {"s6", "<P>Продолжить установку?<P>"},
      {"s7", "Ошибка контрольной суммы (CRC)!"},
      {"s8", "Вставьте, пожалуйста, <B>DISK #<DISK_NUM></B> и нажмите OK для продолжения"},
      {"s10", "Загрузка файла..."},
      {"s11",
       "<b>ЗАГРУЗКА ФАЙЛА ЧЕРЕЗ ИНТЕРНЕТ</b><p><p>Zorvan получит файл установки через "
       "Интернет...<p>Пожалуйста, убедитесь в корректности настроек "
       "Интернет-соединения.<p><p>Продолжать установку??" "?<P><P>Размер: <SIZE> Мб<P>"},
      {"s12", "Нет подключения к Интернету.<p>Невозможно загрузить файл!"},
      {"BtnText", "|&ОК|О&тмена|&Да|&Нет|&Прервать|По&вторить|П&ропустить|"},
      {"Attention", "Внимание"},
      {"Confirm", "Подтверждение"},
      {"Error", "Ошибка"},
  };
  for (const auto& w : want) {
    auto it = entry.find(w.first);
    ASSERT_NE(entry.end(), it) << "missing " << w.first;
    EXPECT_EQ(w.second, Cp1251ToUtf8(it->second)) << w.first;
  }
  EXPECT_EQ(want.size(), entry.size());

  // Every key the stub reads is in the entry, with the placeholder its
  // caller replaces.
  std::size_t count = 0;
  const LangKey* keys = lang::AllKeys(&count);
  for (std::size_t i = 0; i < count; ++i) {
    auto it = entry.find(keys[i].name);
    ASSERT_NE(entry.end(), it) << keys[i].name;
    if (*keys[i].placeholder) {
      EXPECT_NE(std::string::npos, it->second.find(keys[i].placeholder)) << keys[i].name;
    }
  }
  // "ОК" of the first button: Cyrillic O and K (0xCE 0xCA), not Latin.
  EXPECT_EQ(0u, entry.at("BtnText").find("|&\xCE\xCA|"));
}

}  // namespace

}  // namespace stub
