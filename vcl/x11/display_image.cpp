#include "vcl/x11/display_image.h"

#include <utility>

namespace x11 {

namespace {

struct CompletionOf {
  int type;
  ShmSeg segment;
};

Bool IsCompletionOf(Display*, XEvent* event, XPointer arg) {
  const auto* wanted = reinterpret_cast<const CompletionOf*>(arg);
  if (event->type != wanted->type) return False;
  return reinterpret_cast<const XShmCompletionEvent*>(event)->shmseg == wanted->segment;
}

}  // namespace

bool DisplayOffersSharedImages(Display* display) { return XShmQueryExtension(display) == True; }

DisplayImage::DisplayImage(Display* display, bool shared) : display_(display), shared_(shared) {}

void DisplayImage::Adopt(XImage* image) {
  image_ = image;
  made_width_ = image->width;
  made_height_ = image->height;
}

std::unique_ptr<DisplayImage> DisplayImage::CreateShared(Display* display, Visual* visual,
                                                         int depth, int width, int height) {
  if (!DisplayOffersSharedImages(display)) return nullptr;
  // The image keeps a pointer to its segment record: the record lives in the object.
  std::unique_ptr<DisplayImage> result(new DisplayImage(display, true));
  XShmSegmentInfo& segment = result->segment_;
  XImage* image =
      XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                      static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * image->height;
  result->memory_ = AttachSharedMemory(display, bytes, segment);
  if (!result->memory_) {
    XDestroyImage(image);
    return nullptr;
  }
  image->data = segment.shmaddr;
  result->Adopt(image);
  result->completion_type_ = XShmGetEventBase(display) + ShmCompletion;
  return result;
}

std::unique_ptr<DisplayImage> DisplayImage::CreatePlain(Display* display, Visual* visual, int depth,
                                                        int width, int height) {
  XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(width), static_cast<unsigned>(height),
                               BitmapPad(display), 0);
  if (!image) return nullptr;
  std::unique_ptr<DisplayImage> result(new DisplayImage(display, false));
  result->Adopt(image);
  result->plain_pixels_.resize(static_cast<std::size_t>(image->bytes_per_line) * image->height);
  image->data = reinterpret_cast<char*>(result->plain_pixels_.data());
  return result;
}

DisplayImage::~DisplayImage() {
  if (!image_) return;  // never made: nothing attached, nothing to free
  if (shared_) {
    WaitUntilRead();
    XShmDetach(display_, &segment_);
    XSync(display_, False);  // the memory itself goes with memory_, once the server let go
  }
  image_->data = nullptr;  // the pixels are not Xlib's to free
  XDestroyImage(image_);
}

void DisplayImage::LayOut(int width, int height) {
  // The padding Xlib made the image with, and the one the server reads a shared image at.
  const int pad = image_->bitmap_pad;
  image_->width = width;
  image_->height = height;
  image_->bytes_per_line = (width * image_->bits_per_pixel + pad - 1) / pad * (pad / 8);
}

void DisplayImage::Put(Drawable drawable, GC gc, int x, int y, int width, int height) {
  if (shared_) {
    XShmPutImage(display_, drawable, gc, image_, 0, 0, x, y, static_cast<unsigned>(width),
                 static_cast<unsigned>(height), True);
    being_read_ = true;
  } else {
    XPutImage(display_, drawable, gc, image_, 0, 0, x, y, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
  }
}

void DisplayImage::WaitUntilRead() {
  if (!being_read_) return;
  CompletionOf wanted{completion_type_, segment_.shmseg};
  XEvent event;
  // Takes only this completion from the queue: input stays queued for after the run.
  XIfEvent(display_, &event, IsCompletionOf, reinterpret_cast<XPointer>(&wanted));
  being_read_ = false;
}

}  // namespace x11
