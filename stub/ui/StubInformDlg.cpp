#include "StubInformDlg.h"

#include <cctype>

namespace stub {

InformLayout LayoutInform(int width, int height, bool hasButton) {
  InformLayout l{};
  l.text = {3, 0, width - 3, hasButton ? height - 43 : height};
  l.button = {(width - 160) / 2, height - 33, 160, 25};
  return l;
}

std::string InformTextFace(const std::string& face) {
  return face.empty() || face == "Tahoma" ? "Verdana" : face;
}

bool IsWebAddress(const std::string& address) {
  auto startsWith = [&](const char* prefix) {
    size_t n = 0;
    for (; prefix[n]; ++n)
      if (n >= address.size() ||
          std::tolower((unsigned char)address[n]) != (unsigned char)prefix[n])
        return false;
    return address.size() > n;
  };
  return startsWith("http://") || startsWith("https://");
}

}  // namespace stub
