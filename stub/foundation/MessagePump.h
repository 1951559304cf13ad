// Waiting without freezing the stub's windows. The stub runs everything on
// one thread, so every wait dispatches the thread's window messages: closing
// the main window, the agent's window messages and further timer ticks are
// handled in the middle of running work. These are the stub's only ways to
// wait.
//
// One rule for the quit request: a loop that waits (PumpMessages,
// WaitPumping, a modal window's ModalLoop) never swallows it. A quit it meets
// is put back (PostQuitMessage with the same exit code) and the wait stops
// dispatching, so the quit reaches the loop that owns the program: the main
// window's loop, which then ends.
#pragma once

#include <cstdint>

namespace stub {

// Step of WaitPumping: time / 10, at least 1 and at most 25 ms.
int WaitStep(int milliseconds);

// How often a busy loop (a transfer, an extraction) looks at the message
// queue: one look costs a call into the window server (about 0.1 ms under
// Wine), as much as handling a piece of data, while nobody sees more than
// about a hundred updates a second and a close request is still seen at once.
constexpr int kPumpThrottleMs = 10;

// Lets a busy loop pump at most once per kPumpThrottleMs (PerfMilliseconds).
// Each loop holds its own, so one loop's pumping does not hold back another's.
class TPumpThrottle {
 public:
  // True on the first call and whenever kPumpThrottleMs have passed since
  // the last call that returned true: then the caller pumps.
  bool Due();

 private:
  bool pumped_ = false;
  int64_t last_ = 0;
};

}  // namespace stub

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace stub {

// Dispatches every waiting message of the thread (up to a quit request),
// then sleeps `ms`.
void PumpMessages(int ms);
// PumpMessages(0) when `throttle` is due.
void PumpMessagesWhenDue(TPumpThrottle& throttle);
// Returns after `ms` have passed (PerfMilliseconds), dispatching messages in
// steps of WaitStep(ms); runs at least once, so a wait of 0 still dispatches
// what is pending.
void WaitPumping(int ms);
// Waits until `object` (a process, thread or event handle) is signalled,
// dispatching messages the moment they arrive; INFINITE for no limit. True
// when signalled, false on timeout or an unusable handle. No clock ends it
// early, so a waited-for process is seen ending at once.
bool WaitObjectPumping(HANDLE object, DWORD timeoutMs);

// Called with every message a modal loop reads, before it is dispatched;
// true when the message was used up (a key the window handles itself).
typedef bool (*MessageFilter)(void* context, const MSG& message);
// The loop of a modal window: reads and dispatches the thread's messages,
// each first through `filter` (may be null), while `window` exists. Returns
// false when a quit request arrived first: it has been put back, and the
// caller closes its window and returns.
bool ModalLoop(HWND window, MessageFilter filter, void* context);

}  // namespace stub
#endif
