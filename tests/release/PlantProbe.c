/* plant_probe NAME...: loads each library by its bare name with the plain
   search (the program's own folder first), as any program does that sets no
   search policy. Exit code: how many of them were loaded. */
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  int loaded = 0;
  for (int i = 1; i < argc; ++i)
    if (LoadLibraryW(argv[i])) ++loaded;
  return loaded;
}
