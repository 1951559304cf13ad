/* delay_probe: delay-loads a library outside the KnownDLLs list, the fixture
   that shows check-imports finds delay-loaded imports GNU ld leaves out of the
   directory. Never run. */
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  return argc > 1 ? (int)GetFileVersionInfoSizeW(argv[1], NULL) : 0;
}
