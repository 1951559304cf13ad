// move-pe-header FILE: the post-link step of the stub (see PeMove.h).
#include <cstdio>
#include <string>

#include "PeMove.h"

// Exit status 2 for wrong usage, 1 when the file cannot be read, is refused or cannot be written,
// 0 after a move or when the header was already at 256.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: move-pe-header FILE.exe\n");
    return 2;
  }
  std::string image;
  std::FILE* f = std::fopen(argv[1], "rb");
  if (!f) {
    std::fprintf(stderr, "move-pe-header: cannot open %s\n", argv[1]);
    return 1;
  }
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) image.append(buf, n);
  std::fclose(f);
  std::string error;
  if (!MovePeHeaderTo256(image, error)) {
    std::fprintf(stderr, "move-pe-header: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  // The file is rewritten in place only after a successful move, so a refused file stays as it
  // was; fclose is checked because buffered write errors can surface only there.
  f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(image.data(), 1, image.size(), f) != image.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "move-pe-header: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
