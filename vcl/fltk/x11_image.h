// An image in the display's own pixel format, ready to be put on a window: in a shared memory
// segment the display server reads directly (MIT-SHM) when it offers one, in our memory otherwise.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "vcl/fltk/shared_memory.h"

class X11Image {
 public:
  // A shared image, or null when the display cannot share memory with us (a remote display, no
  // extension, no segment to be had).
  static std::unique_ptr<X11Image> CreateShared(Display* display, Visual* visual, int depth,
                                                int width, int height);
  // An image in our own memory, sent to the server with every put.
  static std::unique_ptr<X11Image> CreatePlain(Display* display, Visual* visual, int depth,
                                               int width, int height);
  X11Image(const X11Image&) = delete;
  X11Image& operator=(const X11Image&) = delete;
  // Waits for the server to finish reading a shared image before giving the segment back.
  ~X11Image();

  XImage* Image() const { return image_; }
  bool Shared() const { return shared_; }
  int Width() const { return image_->width; }
  int Height() const { return image_->height; }
  std::uint8_t* Row(int y) const {
    return reinterpret_cast<std::uint8_t*>(image_->data) +
           static_cast<std::ptrdiff_t>(y) * image_->bytes_per_line;
  }

  // Puts the image's top-left (width x height) part at (x, y) of `drawable`. A shared put is
  // asynchronous: the image must not be written again until WaitUntilRead() returns.
  void Put(Drawable drawable, GC gc, int x, int y, int width, int height);
  // Returns once the server has read the last shared put (at once for a plain image).
  void WaitUntilRead();
  bool BeingRead() const { return being_read_; }

 private:
  X11Image(Display* display, XImage* image, bool shared);

  Display* display_;
  XImage* image_;
  bool shared_;
  XShmSegmentInfo segment_{};
  SharedMemory memory_;
  std::vector<std::uint8_t> plain_pixels_;
  bool being_read_ = false;
  int completion_type_ = 0;
};

// Whether the display offers shared images at all.
bool DisplayOffersSharedImages(Display* display);
