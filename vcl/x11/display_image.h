// An image in the display's own pixel format, ready to be put on a window: in a shared memory
// segment the display server reads directly (MIT-SHM) when it offers one, in our memory otherwise.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "vcl/x11/shared_memory.h"

namespace x11 {

class DisplayImage {
 public:
  // A shared image, or null when the display cannot share memory with us (a remote display, no
  // extension, no segment to be had).
  static std::unique_ptr<DisplayImage> CreateShared(Display* display, Visual* visual, int depth,
                                                    int width, int height);
  // An image in our own memory, sent to the server with every put.
  static std::unique_ptr<DisplayImage> CreatePlain(Display* display, Visual* visual, int depth,
                                                   int width, int height);
  DisplayImage(const DisplayImage&) = delete;
  DisplayImage& operator=(const DisplayImage&) = delete;
  // Waits for the server to finish reading a shared image before giving the segment back.
  ~DisplayImage();

  XImage* Image() const { return image_; }
  bool Shared() const { return shared_; }
  // Whether a (width x height) layout fits the memory the image was made with.
  bool Holds(int width, int height) const { return width <= made_width_ && height <= made_height_; }
  // Lays the image out as (width x height) pixels, its rows one after another at the display's
  // row padding, within the memory it was made with (Holds must be true). A block drawn into a
  // packed image is one stretch of memory, written and read in order, the server's copy
  // included. Not while the server may still read it.
  void LayOut(int width, int height);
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

 private:
  DisplayImage(Display* display, bool shared);
  // Takes `image` as this image, at the size it was made with.
  void Adopt(XImage* image);

  Display* display_;
  XImage* image_ = nullptr;
  bool shared_;
  int made_width_ = 0;
  int made_height_ = 0;
  XShmSegmentInfo segment_{};
  SharedMemory memory_;
  std::vector<std::uint8_t> plain_pixels_;
  bool being_read_ = false;
  int completion_type_ = 0;
};

// Whether the display offers shared images at all.
bool DisplayOffersSharedImages(Display* display);

}  // namespace x11
