// ShortcutRule: which shortcut the programs may remove, the one rule for the
// engine's uninstall and the update agent's removal after an update. A
// shortcut goes only when it is a shell link (its name ends in ".lnk", in
// any case) that points into the installed folder: a path in a record or a
// settings file that names anything else, or a shortcut a later install
// pointed at another folder, stays. Each program reads the link's target
// its own way and passes full paths. Portable, for narrow and wide texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace shortcut_rule {

// Letters compared without case: ASCII only, so every code page reads the
// same; both paths come from the same installation.
template <class C>
C FoldAscii(C c) {
  return (c >= 'a' && c <= 'z') ? C(c - 'a' + 'A') : c;
}

template <class S>
bool IsShellLinkName(const S& path) {
  static const char kExtension[] = ".LNK";
  const std::size_t n = path.size();
  if (n < 5) return false;
  for (std::size_t i = 0; i < 4; ++i)
    if (FoldAscii(path[n - 4 + i]) != kExtension[i]) return false;
  return path[n - 5] != '\\' && path[n - 5] != '/';
}

// `path` lies below `folder` (not the folder itself).
template <class S>
bool IsInside(const S& path, const S& folder) {
  std::size_t n = folder.size();
  while (n > 0 && (folder[n - 1] == '\\' || folder[n - 1] == '/')) --n;
  if (n == 0 || path.size() <= n + 1 || (path[n] != '\\' && path[n] != '/')) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (FoldAscii(path[i]) != FoldAscii(folder[i])) return false;
  return true;
}

// The local path a shell link file points to, from the file's own bytes
// (the link's location information: its local base path followed by its
// common path suffix, in the system's code page); "" when the bytes are not
// a link or name no local path. Every offset is checked against the bytes.
inline std::string ShellLinkLocalPath(const std::string& bytes) {
  const std::size_t n = bytes.size();
  auto u32 = [&](std::size_t at) -> std::uint32_t {
    if (at > n || n - at < 4) return 0xFFFFFFFFu;
    return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
  };
  // The header: its size 0x4C, then the shell link's class id; the flags
  // at 0x14.
  static const char kClassId[] = "\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46";
  if (u32(0) != 0x4C || n < 0x4C || bytes.compare(4, 16, kClassId, 16) != 0) return std::string();
  const std::uint32_t flags = u32(0x14);
  std::size_t at = 0x4C;
  if (flags & 1) {  // an item id list first: its size, then the list
    if (n < at + 2) return std::string();
    at += 2 + (std::uint8_t(bytes[at]) | std::size_t(std::uint8_t(bytes[at + 1])) << 8);
  }
  if (!(flags & 2) || at >= n) return std::string();  // no location information
  const std::uint32_t infoFlags = u32(at + 8), base = u32(at + 16), suffix = u32(at + 24);
  if (!(infoFlags & 1) || base >= n - at || suffix >= n - at) return std::string();
  // Each text ends at its NUL, or at the end of the bytes at the latest.
  const char* texts = bytes.c_str() + at;
  return std::string(texts + base) + (texts + suffix);
}

// `target` is what the shortcut at `link` points to ("" when it could not
// be read: then it stays).
template <class S>
bool MayRemoveShortcut(const S& link, const S& target, const S& folder) {
  return IsShellLinkName(link) && IsInside(target, folder);
}

}  // namespace shortcut_rule
