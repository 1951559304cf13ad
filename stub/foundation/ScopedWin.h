// One owner per kind of Win32 resource. Each closes what it holds when it
// goes out of scope, on every path out of a function; none can be copied (two
// owners would close one handle twice); each can be moved, so a function can
// hand its resource on.
//
//   TScopedHandle     kernel handles: files, devices, processes, threads,
//                     tool-help snapshots (nullptr and INVALID_HANDLE_VALUE
//                     both mean "none")
//   TScopedFind       directory searches (FindFirstFileA)
//   TScopedKey        registry keys
//   TScopedModule     libraries loaded by the caller (FreeLibrary)
//   TScopedFont, TScopedBrush
//                     GDI objects (DeleteObject)
//   TScopedInternet   WinINet handles, closed through the InternetCloseHandle
//                     the caller bound at run time
//   TWindowDC         a window's device context (GetDC / ReleaseDC)
//   TSelection        an object selected into a DC, the old one put back
//
// Win32 only.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace stub {

template <typename Traits>
class TScoped {
 public:
  typedef typename Traits::Handle Handle;

  TScoped() : h_(Traits::None()) {}
  explicit TScoped(Handle h) : h_(h) {}
  ~TScoped() { Close(); }
  TScoped(const TScoped&) = delete;
  TScoped& operator=(const TScoped&) = delete;
  TScoped(TScoped&& other) noexcept : h_(other.Release()) {}
  TScoped& operator=(TScoped&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  Handle Get() const { return h_; }
  bool Valid() const { return Traits::Valid(h_); }
  explicit operator bool() const { return Valid(); }
  // Closes what is held and hands out the place for a function that returns
  // its handle through a pointer (RegOpenKeyExA).
  Handle* Out() {
    Close();
    return &h_;
  }
  // Gives up ownership without closing.
  Handle Release() {
    Handle h = h_;
    h_ = Traits::None();
    return h;
  }
  void Reset(Handle h) {
    Close();
    h_ = h;
  }
  void Close() {
    if (Traits::Valid(h_)) Traits::Close(h_);
    h_ = Traits::None();
  }

 private:
  Handle h_;
};

struct TKernelHandleTraits {
  typedef HANDLE Handle;
  static Handle None() { return nullptr; }
  static bool Valid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { CloseHandle(h); }
};
typedef TScoped<TKernelHandleTraits> TScopedHandle;

struct TFindTraits {
  typedef HANDLE Handle;
  static Handle None() { return INVALID_HANDLE_VALUE; }
  static bool Valid(Handle h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void Close(Handle h) { FindClose(h); }
};
typedef TScoped<TFindTraits> TScopedFind;

struct TKeyTraits {
  typedef HKEY Handle;
  static Handle None() { return nullptr; }
  static bool Valid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { RegCloseKey(h); }
};
typedef TScoped<TKeyTraits> TScopedKey;

struct TModuleTraits {
  typedef HMODULE Handle;
  static Handle None() { return nullptr; }
  static bool Valid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { FreeLibrary(h); }
};
typedef TScoped<TModuleTraits> TScopedModule;

template <typename T>
struct TGdiTraits {
  typedef T Handle;
  static Handle None() { return nullptr; }
  static bool Valid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { DeleteObject(h); }
};
typedef TScoped<TGdiTraits<HFONT>> TScopedFont;
typedef TScoped<TGdiTraits<HBRUSH>> TScopedBrush;

// WinINet is bound by name (a DLL planted beside a downloaded setup must not
// be loaded through the import table), so its close function is a pointer
// known only at run time; a handle without one cannot be closed and is only
// forgotten.
class TScopedInternet {
 public:
  typedef void* Handle;  // HINTERNET
  typedef BOOL(WINAPI* CloseFn)(Handle);

  TScopedInternet() = default;
  TScopedInternet(Handle h, CloseFn close) : h_(h), close_(close) {}
  ~TScopedInternet() { Close(); }
  TScopedInternet(const TScopedInternet&) = delete;
  TScopedInternet& operator=(const TScopedInternet&) = delete;
  TScopedInternet(TScopedInternet&& other) noexcept : h_(other.h_), close_(other.close_) {
    other.h_ = nullptr;
  }
  TScopedInternet& operator=(TScopedInternet&& other) noexcept {
    if (this != &other) {
      Close();
      h_ = other.h_;
      close_ = other.close_;
      other.h_ = nullptr;
    }
    return *this;
  }

  Handle Get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  void Close() {
    if (h_ && close_) close_(h_);
    h_ = nullptr;
  }

 private:
  Handle h_ = nullptr;
  CloseFn close_ = nullptr;
};

// The device context of a window (nullptr: the screen), released on the way
// out.
class TWindowDC {
 public:
  explicit TWindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~TWindowDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  TWindowDC(const TWindowDC&) = delete;
  TWindowDC& operator=(const TWindowDC&) = delete;
  HDC Get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND window_;
  HDC dc_;
};

// Selects an object into a DC and puts the old one back on the way out, so
// the object can be deleted afterwards.
class TSelection {
 public:
  TSelection(HDC dc, HGDIOBJ object)
      : dc_(dc), old_(dc && object ? SelectObject(dc, object) : nullptr) {}
  ~TSelection() {
    if (dc_ && old_) SelectObject(dc_, old_);
  }
  TSelection(const TSelection&) = delete;
  TSelection& operator=(const TSelection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace stub
