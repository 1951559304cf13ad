// Runtime hooks of a program built without exceptions and run on one thread
// (the i686 stub), linked in by kv_windows_program(... LEAN_RUNTIME).
//
// Code built with -fno-exceptions never catches, yet the standard library
// still reports a failed allocation or an impossible string length by
// throwing: through the std::__throw_* functions, operator new and the
// terminate handler. Each drags in the whole exception machinery - exception
// classes with a string type of their own, the unwinder, the verbose
// terminate handler with its symbol demangler, and through the unwinder's
// locking the threads library - over half of the stub's size. An uncaught
// throw ends the process anyway; these definitions end it directly, as
// abort() does, without the machinery.
//
// Linked as an object of the program, so each definition here is found before
// the library member that would otherwise provide it is ever considered.
// Nothing else may be built with exceptions in such a program: a throw would
// find no unwinder (the i686 link drops the unwind tables as well).
#include <windows.h>

#include <cstdlib>
#include <ctime>
#include <new>

namespace {
[[noreturn]] void EndProcess() { std::abort(); }
}  // namespace

// ---------------------------------------------------------------- throwing
namespace std {
void __throw_bad_exception() { EndProcess(); }
void __throw_bad_alloc() { EndProcess(); }
void __throw_bad_array_new_length() { EndProcess(); }
void __throw_bad_cast() { EndProcess(); }
void __throw_bad_typeid() { EndProcess(); }
void __throw_logic_error(const char*) { EndProcess(); }
void __throw_domain_error(const char*) { EndProcess(); }
void __throw_invalid_argument(const char*) { EndProcess(); }
void __throw_length_error(const char*) { EndProcess(); }
void __throw_out_of_range(const char*) { EndProcess(); }
void __throw_out_of_range_fmt(const char*, ...) { EndProcess(); }
void __throw_runtime_error(const char*) { EndProcess(); }
void __throw_range_error(const char*) { EndProcess(); }
void __throw_overflow_error(const char*) { EndProcess(); }
void __throw_underflow_error(const char*) { EndProcess(); }
void __throw_system_error(int) { EndProcess(); }
void __throw_bad_function_call() { EndProcess(); }
}  // namespace std

// The default terminate handler prints the demangled type of the exception
// in flight; there never is one.
namespace __gnu_cxx {
void __verbose_terminate_handler() { EndProcess(); }
}  // namespace __gnu_cxx

// The library's string code was built with exceptions: its clean-up paths
// name the catch and unwind entry points, and its unwind tables name the
// personality routine. With nothing ever thrown none of them runs.
extern "C" {
void _Unwind_Resume(void*) { EndProcess(); }
void* __cxa_begin_catch(void*) noexcept { EndProcess(); }
void __cxa_end_catch() { EndProcess(); }
void __cxa_rethrow() { EndProcess(); }
int __gxx_personality_v0(int, int, unsigned long long, void*, void*) { EndProcess(); }
}

// ---------------------------------------------------------------- allocation
// Ends the process when memory runs out instead of throwing std::bad_alloc,
// which nothing would catch.
void* operator new(std::size_t size) {
  if (void* p = std::malloc(size ? size : 1)) return p;
  EndProcess();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// ---------------------------------------------------------------- clocks
// std::chrono's clocks ask clock_gettime, whose mingw-w64 implementation
// lives beside the threads library's sleeping and locking and brings all of
// it along. The two clocks the library asks for, from the system directly.
extern "C" int clock_gettime(clockid_t clock, struct timespec* tp) {
  if (!tp) return -1;
  if (clock == CLOCK_MONOTONIC) {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    tp->tv_sec = static_cast<time_t>(count.QuadPart / frequency.QuadPart);
    tp->tv_nsec = static_cast<long>(count.QuadPart % frequency.QuadPart * 1000000000 /
                                    frequency.QuadPart);
    return 0;
  }
  if (clock == CLOCK_REALTIME) {
    // 100 ns steps since 1601-01-01; the Unix epoch is 11644473600 s later.
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const unsigned long long t =
        (static_cast<unsigned long long>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) -
        116444736000000000ULL;
    tp->tv_sec = static_cast<time_t>(t / 10000000);
    tp->tv_nsec = static_cast<long>(t % 10000000 * 100);
    return 0;
  }
  return -1;
}
