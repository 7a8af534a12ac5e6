// The memory a shared image lives in, and its attachment to the display server (MIT-SHM).
//
// Where the connection can pass a file descriptor and the server takes one (MIT-SHM 1.2), the
// memory is an anonymous memory file, mapped here and handed to the server: it has no name, so
// it goes away with the last process holding it, however the program ends. Otherwise it is a
// System V segment, marked for removal right after we attach it and before the server does
// (Linux lets a marked segment still be attached): from then on it lives only as long as its
// attachments. Only the two calls between creating and marking the segment are left exposed.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>

namespace x11 {

class SharedMemory {
 public:
  SharedMemory() = default;
  SharedMemory(SharedMemory&& other) noexcept;
  SharedMemory& operator=(SharedMemory&& other) noexcept;
  // Our side only: the server must have been told to detach first.
  ~SharedMemory();

  explicit operator bool() const { return kind_ != Kind::kNone; }

 private:
  enum class Kind { kNone, kMemoryFile, kSegment };
  SharedMemory(Kind kind, void* address, std::size_t bytes)
      : kind_(kind), address_(address), bytes_(bytes) {}
  void Release();

  friend SharedMemory AttachMemoryFile(Display* display, std::size_t bytes,
                                       XShmSegmentInfo& segment);
  friend SharedMemory AttachSegment(Display* display, std::size_t bytes, XShmSegmentInfo& segment);

  Kind kind_ = Kind::kNone;
  void* address_ = nullptr;
  std::size_t bytes_ = 0;
};

// `bytes` of memory attached to the server, its record in `segment` (shmseg, shmaddr); empty
// when no memory could be shared with the server (a remote display, no segment to be had).
SharedMemory AttachSharedMemory(Display* display, std::size_t bytes, XShmSegmentInfo& segment);

}  // namespace x11
