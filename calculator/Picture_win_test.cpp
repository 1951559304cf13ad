// libjpeg decoding of the calculator's pictures, and of damaged data.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Picture.h"

namespace calc {
namespace {

std::string ReadSource(const char* relative) {
  const char* root = std::getenv("KV_SOURCE");
  std::string path = std::string("Z:") + (root ? root : "") + "/" + relative;
  std::string data;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    std::fclose(f);
  }
  return data;
}

const unsigned char* Bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Width, height and the colour of the middle pixel; 0x0 when not decoded.
struct Decoded {
  int w = 0, h = 0;
  COLORREF middle = CLR_INVALID;
};
Decoded Decode(const std::string& data) {
  Decoded d;
  HBITMAP bmp = DecodeJpeg(Bytes(data), static_cast<unsigned long>(data.size()));
  if (!bmp) return d;
  BITMAP bm{};
  GetObjectW(bmp, sizeof bm, &bm);
  d.w = bm.bmWidth;
  d.h = bm.bmHeight;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  d.middle = GetPixel(dc, d.w / 2, d.h / 2);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bmp);
  return d;
}

TEST(DecodeJpeg, ThePicturesOfTheProgram) {
  const struct {
    const char* file;
    int w, h;
  } pictures[] = {{"calculator/res/still.jpg", 300, 290}, {"calculator/res/grain.jpg", 320, 220}};
  for (const auto& p : pictures) {
    std::string data = ReadSource(p.file);
    ASSERT_FALSE(data.empty()) << p.file;
    Decoded d = Decode(data);
    EXPECT_EQ(d.w, p.w) << p.file;
    EXPECT_EQ(d.h, p.h) << p.file;
  }
  // The still's copper pot sits in the middle: red well above blue.
  Decoded still = Decode(ReadSource("calculator/res/still.jpg"));
  EXPECT_GT(GetRValue(still.middle), GetBValue(still.middle) + 60);
}

TEST(DecodeJpeg, DamagedDataGivesNoPictureAndNoCrash) {
  std::string good = ReadSource("calculator/res/still.jpg");
  ASSERT_GT(good.size(), 1000u);
  EXPECT_EQ(DecodeJpeg(nullptr, 0), nullptr);
  EXPECT_EQ(Decode("").w, 0);
  EXPECT_EQ(Decode("not a picture at all").w, 0);
  EXPECT_EQ(Decode(good.substr(0, 2)).w, 0);  // the start marker alone
  // Header torn off in the middle.
  EXPECT_EQ(Decode(good.substr(0, 100)).w, 0);
  // A picture cut short still decodes at its full size (the rest is grey).
  EXPECT_EQ(Decode(good.substr(0, good.size() / 2)).w, 300);
  // Scrambled entropy data: decoded as well as it goes, never a crash.
  std::string scrambled = good;
  for (size_t i = 700; i < scrambled.size(); i += 7)
    scrambled[i] = static_cast<char>(~scrambled[i]);
  Decode(scrambled);
}

TEST(DecodeJpeg, AbsurdSizeInTheHeaderIsRefused) {
  std::string data = ReadSource("calculator/res/still.jpg");
  // Patch the frame header (SOF0: FF C0, length, precision, height, width)
  // to claim 65000 x 65000 pixels: far more than a DIB section can hold.
  size_t sof = data.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  for (size_t at : {sof + 5, sof + 7}) {
    data[at] = static_cast<char>(0xFD);
    data[at + 1] = static_cast<char>(0xE8);
  }
  EXPECT_EQ(Decode(data).w, 0);
}

}  // namespace
}  // namespace calc
