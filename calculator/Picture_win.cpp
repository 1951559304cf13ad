// JPEG pictures from RCDATA resources, decoded with libjpeg into a DIB and
// drawn fitted into a child window of class "TImage".
#include <windows.h>

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "Picture.h"

namespace calc {
namespace {

const wchar_t kImageClass[] = L"TImage";

// mgr must stay the first member, because info->err points at it and OnJpegError casts that
// pointer back to the whole struct to reach jump.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

// libjpeg's error_exit must not return, so control jumps back to the setjmp in DecodeJpeg.
void OnJpegError(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void OnJpegMessage(j_common_ptr) {}  // warnings of a damaged picture are not shown

}  // namespace

HBITMAP DecodeJpeg(const unsigned char* data, unsigned long size) {
  if (!data || size == 0) return nullptr;
  jpeg_decompress_struct info{};
  JpegError err{};
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  err.mgr.output_message = OnJpegMessage;
  HBITMAP bmp = nullptr;
  // Nothing with a destructor may be created between setjmp and a
  // longjmp back to it.
  if (setjmp(err.jump)) {
    // The error path releases the decoder and any DIB already made before it returns null.
    jpeg_destroy_decompress(&info);
    if (bmp) DeleteObject(bmp);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, size);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGR;  // the byte order of a DIB
  jpeg_start_decompress(&info);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = static_cast<LONG>(info.output_width);
  // A negative height makes the DIB top-down, so scanline n lands n strides after the start of
  // bits.
  bi.bmiHeader.biHeight = -static_cast<LONG>(info.output_height);
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  // A decoded row of any other width in bytes would not match the 24-bit layout, so this path goes
  // through the same cleanup as a libjpeg error.
  if (!bmp || info.output_components != 3) longjmp(err.jump, 1);
  // DIB rows are padded to a multiple of 4 bytes: a width of 241 gives 723 bytes, rounded up to
  // 724.
  const size_t stride = (info.output_width * 3 + 3) & ~size_t(3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = static_cast<unsigned char*>(bits) + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  GdiFlush();
  return bmp;
}

namespace {

// Returns null when the resource is missing; if it cannot be loaded, data is null and DecodeJpeg's
// first check returns null.
HBITMAP LoadJpegResource(int resource) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(resource), MAKEINTRESOURCEW(10) /*RT_RCDATA*/);
  if (!res) return nullptr;
  HGLOBAL mem = LoadResource(module, res);
  const void* data = mem ? LockResource(mem) : nullptr;
  return DecodeJpeg(static_cast<const unsigned char*>(data), SizeofResource(module, res));
}

LRESULT CALLBACK ImageProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // This is the first message a window receives, so the bitmap is in slot 0 before any paint; a
    // failed load stores null and painting then only fills the background.
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
      int resource = static_cast<int>(reinterpret_cast<INT_PTR>(cs->lpCreateParams));
      SetWindowLongPtrW(wnd, 0, reinterpret_cast<LONG_PTR>(LoadJpegResource(resource)));
      break;
    }
    // Erasing is skipped because WM_PAINT fills the whole client area itself.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(wnd, &ps);
      RECT client;
      GetClientRect(wnd, &client);
      // The fill covers the margins left around a picture smaller than, or fitted into, the box.
      FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
      auto bmp = reinterpret_cast<HBITMAP>(GetWindowLongPtrW(wnd, 0));
      BITMAP bm{};
      if (bmp && GetObjectW(bmp, sizeof bm, &bm)) {
        // Example: a 482 x 233 picture in a 241 x 233 client area is drawn as 241 x 117 at y 58.
        Rect r = FitPicture(bm.bmWidth, bm.bmHeight, client.right, client.bottom);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, bmp);
        SetStretchBltMode(dc, HALFTONE);
        // With HALFTONE mode, the brush origin has to be reset after the mode is set.
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchBlt(dc, r.x, r.y, r.w, r.h, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        // Restoring the old object frees the bitmap from the memory DC, so WM_NCDESTROY can later
        // delete it.
        SelectObject(mem, old);
        DeleteDC(mem);
      }
      EndPaint(wnd, &ps);
      return 0;
    }
    // The last message of the window frees its bitmap exactly once and clears the slot.
    case WM_NCDESTROY: {
      auto bmp = reinterpret_cast<HBITMAP>(GetWindowLongPtrW(wnd, 0));
      if (bmp) DeleteObject(bmp);
      SetWindowLongPtrW(wnd, 0, 0);
      break;
    }
  }
  return DefWindowProcW(wnd, msg, wp, lp);
}

}  // namespace

HWND__* CreatePicture(HWND__* parent, int id, int x, int y, int w, int h, int resource) {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  // The class is registered on the first call; later calls find it and reuse it.
  if (!GetClassInfoW(inst, kImageClass, &wc)) {
    wc.lpfnWndProc = ImageProc;
    wc.cbWndExtra = sizeof(LONG_PTR);  // the decoded bitmap, owned by the window
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kImageClass;
    RegisterClassW(&wc);
  }
  // The id travels as the child's menu handle, and the resource number goes through lpCreateParams
  // to WM_NCCREATE.
  return CreateWindowExW(0, kImageClass, L"", WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), inst,
                         reinterpret_cast<void*>(static_cast<INT_PTR>(resource)));
}

}  // namespace calc
