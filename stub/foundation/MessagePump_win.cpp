// The stub's waits on Win32.
#include "MessagePump.h"
#include "Clock.h"

namespace stub {

namespace {

// The one quit rule: put it back with its exit code for the program's own
// loop. A quit posted to a window (QuitProgram) is put back as the thread's:
// GetMessage ends the main loop on either.
void PutBackQuit(const MSG& message) { PostQuitMessage(static_cast<int>(message.wParam)); }

// Dispatches every waiting message; false when it met a quit request (put
// back, nothing after it dispatched).
bool DispatchPending() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      // Dispatching it would do nothing, and taking it would leave the
      // program running after it was asked to end.
      PutBackQuit(m);
      return false;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return true;
}

}  // namespace

void PumpMessages(int ms) {
  DispatchPending();
  Sleep(ms < 0 ? 0 : static_cast<DWORD>(ms));
}

void PumpMessagesWhenDue(TPumpThrottle& throttle) {
  if (throttle.Due()) PumpMessages(0);
}

bool WaitObjectPumping(HANDLE object, DWORD timeoutMs) {
  if (!object) return false;
  const int64_t start = PerfMilliseconds();
  bool dispatching = DispatchPending();
  for (;;) {
    DWORD left = INFINITE;
    if (timeoutMs != INFINITE) {
      const int64_t spent = PerfMilliseconds() - start;
      left = spent >= timeoutMs ? 0 : static_cast<DWORD>(timeoutMs - spent);
    }
    // Once a quit request is waiting, messages would wake the wait for ever
    // without being taken: only the object counts from then on.
    const DWORD r = dispatching
                        ? MsgWaitForMultipleObjects(1, &object, FALSE, left, QS_ALLINPUT)
                        : WaitForSingleObject(object, left);
    if (r == WAIT_OBJECT_0) return true;
    if (r != WAIT_OBJECT_0 + 1 || left == 0) return false;
    dispatching = DispatchPending();
  }
}

void WaitPumping(int ms) {
  const int step = WaitStep(ms);
  const int64_t start = PerfMilliseconds();
  do {
    PumpMessages(step);
  } while (PerfMilliseconds() - start < ms);
}

bool ModalLoop(HWND window, MessageFilter filter, void* context) {
  while (IsWindow(window)) {
    MSG m;
    const BOOL got = GetMessageW(&m, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      PutBackQuit(m);
      return false;
    }
    if (filter && filter(context, m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return true;
}

}  // namespace stub
