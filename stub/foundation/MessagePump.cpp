#include "MessagePump.h"

int WaitStep(int milliseconds) {
  const int step = milliseconds / 10;
  if (step < 1) return 1;
  return step > 25 ? 25 : step;
}
