// Owners for the GDI handles the backend takes: each is given back on every path.
#pragma once

#include <utility>

#include "vcl/win32/windows_api.h"

namespace win32 {

// A handle given back by `Release` when its owner goes; `Release` may carry what giving it back
// needs (the window a device context came from).
template <class Handle, class Release>
class GdiHandle {
 public:
  GdiHandle() = default;
  explicit GdiHandle(Handle handle, Release release = {}) : handle_(handle), release_(release) {}
  GdiHandle(GdiHandle&& other) noexcept
      : handle_(std::exchange(other.handle_, nullptr)), release_(other.release_) {}
  GdiHandle& operator=(GdiHandle&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, nullptr);
      release_ = other.release_;
    }
    return *this;
  }
  ~GdiHandle() { reset(); }

  Handle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void reset() {
    if (handle_) release_(handle_);
    handle_ = nullptr;
  }

 private:
  Handle handle_ = nullptr;
  [[no_unique_address]] Release release_{};
};

struct DeleteGdiObject {
  void operator()(HGDIOBJ object) const { ::DeleteObject(object); }
};
struct DeleteMemoryDC {
  void operator()(HDC dc) const { ::DeleteDC(dc); }
};
struct ReleaseWindowDC {
  HWND window = nullptr;
  void operator()(HDC dc) const { ::ReleaseDC(window, dc); }
};

// A GDI object (brush, font, bitmap), deleted when its owner goes.
template <class Handle>
using GdiObject = GdiHandle<Handle, DeleteGdiObject>;

// A window's device context, from GetDC, given back with ReleaseDC.
class WindowDC : public GdiHandle<HDC, ReleaseWindowDC> {
 public:
  WindowDC() = default;
  explicit WindowDC(HWND window) : GdiHandle(::GetDC(window), ReleaseWindowDC{window}) {}
};

// A memory device context from CreateCompatibleDC, deleted with DeleteDC.
class MemoryDC : public GdiHandle<HDC, DeleteMemoryDC> {
 public:
  MemoryDC() = default;
  explicit MemoryDC(HDC compatible_with) : GdiHandle(::CreateCompatibleDC(compatible_with)) {}
};

// An object selected into a device context for a scope; the previous one is put back.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  ~Selection() {
    if (previous_ && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
  }
  bool ok() const { return previous_ != nullptr && previous_ != HGDI_ERROR; }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace win32
