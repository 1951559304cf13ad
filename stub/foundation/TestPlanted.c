/* A library that a test plants beside its program, to show that loads by
   name never pick it up from there. */
__declspec(dllexport) int KvPlanted(void) { return 42; }
