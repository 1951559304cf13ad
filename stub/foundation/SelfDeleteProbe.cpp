// Test program: schedules its own deletion and ends at once, as the stub's
// copies do. "/rd" also removes its folder. Exit code 0 when the batch was
// started.
#include <cstring>

#include "Files.h"

using namespace stub;

int main(int argc, char** argv) {
  const bool removeDirectory = argc > 1 && std::strcmp(argv[1], "/rd") == 0;
  return ScheduleSelfDelete(removeDirectory) ? 0 : 1;
}
