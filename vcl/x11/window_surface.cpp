#include "vcl/x11/window_surface.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "vcl/exception.h"

namespace x11 {

namespace {

constexpr int kBitsPerPixel32 = 32;
// 255 * 257 is 65535, and 0xAB becomes 0xABAB, so the high byte of a 16-bit channel is the 8-bit
// value again.
constexpr int kChannelScale = 257;  // 8-bit channel to X's 16-bit one

// The colour a colour map's cell shows, at 8 bits a channel.
Pixel32 ShownColor(const XColor& color) {
  return (static_cast<Pixel32>(color.red >> 8) << 16) |
         (static_cast<Pixel32>(color.green >> 8) << 8) | static_cast<Pixel32>(color.blue >> 8);
}

// Whether an image's pixels are laid out in the host's byte order.
bool InHostOrder(const XImage& image) {
  return image.byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
}

}  // namespace

WindowSurface::WindowSurface(Display* display, const XVisualInfo& visual, Colormap colormap,
                             TColor form_color)
    : display_(display),
      visual_(visual.visual),
      depth_(visual.depth),
      colormap_(colormap),
      map_size_(visual.colormap_size),
      form_color_(form_color) {
  const bool direct = visual.c_class == TrueColor || visual.c_class == DirectColor;
  if (direct && depth_ > kPaletteDisplayMaxBits) {
    direct_ = DirectPixelFormat{static_cast<std::uint32_t>(visual.red_mask),
                                static_cast<std::uint32_t>(visual.green_mask),
                                static_cast<std::uint32_t>(visual.blue_mask)};
    model_ = direct_.IsPixel32() ? Model::kPixel32 : Model::kDirect;
  } else {
    model_ = ColorCube::LevelsFor(visual.colormap_size) > 0 && depth_ > 1 ? Model::kCube
                                                                          : Model::kMonochrome;
  }
}

WindowSurface::~WindowSurface() {
  // The images and context go first; the colours are freed only here because they outlive each
  // Release.
  Release();
  if (!cube_allocated_.empty())
    XFreeColors(display_, colormap_, cube_allocated_.data(),
                static_cast<int>(cube_allocated_.size()), 0);
}

TColor WindowSurface::ResolveColor(TColor color) const {
  if (color == clBtnFace) return form_color_;
  if (color == clWindowText) return clBlack;
  return color & kRgbMask;
}

void WindowSurface::AllocateCube() {
  if (cube_.Levels() > 0) return;
  const int levels = ColorCube::LevelsFor(1 << std::min(depth_, kPaletteDisplayMaxBits));
  const int screen = DefaultScreen(display_);
  // What the display gave, black and white always among it; and the cells it refused, which
  // take the nearest of those once every cell was asked for.
  std::vector<GivenColor> given{{BlackPixel(display_, screen), 0x000000},
                                {WhitePixel(display_, screen), 0xFFFFFF}};
  std::vector<std::pair<std::size_t, Pixel32>> refused;
  std::vector<unsigned long> cells;
  cells.reserve(static_cast<std::size_t>(levels * levels * levels));
  for (int r = 0; r < levels; ++r)
    for (int g = 0; g < levels; ++g)
      for (int b = 0; b < levels; ++b) {
        const Pixel32 cell = (static_cast<Pixel32>(ColorCube::StepValue(levels, r)) << 16) |
                             (static_cast<Pixel32>(ColorCube::StepValue(levels, g)) << 8) |
                             static_cast<Pixel32>(ColorCube::StepValue(levels, b));
        XColor wanted{};
        wanted.red = static_cast<unsigned short>(((cell >> 16) & 0xFFu) * kChannelScale);
        wanted.green = static_cast<unsigned short>(((cell >> 8) & 0xFFu) * kChannelScale);
        wanted.blue = static_cast<unsigned short>((cell & 0xFFu) * kChannelScale);
        wanted.flags = DoRed | DoGreen | DoBlue;
        if (XAllocColor(display_, colormap_, &wanted)) {
          cube_allocated_.push_back(wanted.pixel);
          // What the display really shows for it, which may be near the asked colour only.
          given.push_back({wanted.pixel, ShownColor(wanted)});
          cells.push_back(wanted.pixel);
        } else {
          refused.emplace_back(cells.size(), cell);
          cells.push_back(0);
        }
      }
  if (!refused.empty()) ShareMapColors(refused, given);
  for (auto [index, cell] : refused) cells[index] = NearestGivenPixel(cell, given);
  cube_ = ColorCube(levels, std::move(cells));
}

// The cells other programs hold read-only are as good as the program's own: for each refused
// cell, the map's colours nearer to it than any given one are asked for by their exact colour,
// nearest first, which the server grants by sharing a read-only cell that shows it (a read-write
// cell is its owner's to change, and is refused). Each colour of the map is asked for once.
void WindowSurface::ShareMapColors(std::span<const std::pair<std::size_t, Pixel32>> refused,
                                   std::vector<GivenColor>& given) {
  std::vector<XColor> map(static_cast<std::size_t>(std::max(map_size_, 0)));
  for (std::size_t k = 0; k < map.size(); ++k) map[k].pixel = k;
  XQueryColors(display_, colormap_, map.data(), static_cast<int>(map.size()));
  std::vector<GivenColor> shown;
  shown.reserve(map.size());
  for (const XColor& cell : map) shown.push_back({cell.pixel, ShownColor(cell)});
  std::vector<bool> asked(map.size(), false);
  for (const auto& cell : refused) {
    const Pixel32 wanted = cell.second;
    const std::uint32_t best = ColorDistance(wanted, NearestGivenColor(wanted, given).shows);
    for (std::size_t k : NearestFirst(wanted, shown)) {
      if (ColorDistance(wanted, shown[k].shows) >= best) break;
      if (asked[k]) continue;
      asked[k] = true;
      XColor exact = map[k];
      exact.flags = DoRed | DoGreen | DoBlue;
      if (!XAllocColor(display_, colormap_, &exact)) continue;
      if (std::find(cube_allocated_.begin(), cube_allocated_.end(), exact.pixel) !=
          cube_allocated_.end()) {
        // A cell this program holds already: one reference is enough.
        XFreeColors(display_, colormap_, &exact.pixel, 1, 0);
        continue;
      }
      cube_allocated_.push_back(exact.pixel);
      given.push_back({exact.pixel, ShownColor(exact)});
      break;
    }
  }
}

// In the cube model this needs the table that Acquire fills; the other models work from the
// constructor's choice alone.
unsigned long WindowSurface::DisplayPixel(Pixel32 pixel) const {
  switch (model_) {
    case Model::kPixel32:
      return pixel;
    case Model::kDirect:
      return ToDirectPixel(direct_, pixel);
    case Model::kCube:
      return cube_.DisplayPixel(pixel);
    case Model::kMonochrome:
      break;
  }
  const int screen = DefaultScreen(display_);
  return IsNearerWhite(pixel) ? WhitePixel(display_, screen) : BlackPixel(display_, screen);
}

void WindowSurface::Acquire() {
  // The context doubles as the mark of an acquired surface, which makes a repeated call harmless.
  if (gc_) return;
  if (!window_) throw EWindowContextError();
  XGCValues values{};
  values.graphics_exposures = False;
  values.subwindow_mode = ClipByChildren;  // the button is a child window: never drawn over
  gc_ = XCreateGC(display_, window_, GCGraphicsExposures | GCSubwindowMode, &values);
  if (!gc_) throw EWindowContextError();
  if (model_ == Model::kCube) AllocateCube();
}

void WindowSurface::Release() noexcept {
  if (!gc_) return;
  for (auto& image : images_) image.reset();  // each waits until the server has read it
  // It pointed at one of the images just destroyed; once null, a late Present does nothing.
  lent_ = nullptr;
  XFreeGC(display_, gc_);
  gc_ = nullptr;
  XFlush(display_);
}

// Sharing is all or nothing: if one shared image cannot be made, those already made are dropped
// and a single plain image takes their place. The old images go first, each waiting for the server
// to finish with it.
void WindowSurface::CreateImages(int width, int height) {
  for (auto& image : images_) image.reset();
  shares_memory_ = false;
  if (shared_memory_allowed_) {
    shares_memory_ = true;
    for (auto& image : images_) {
      image = DisplayImage::CreateShared(display_, visual_, depth_, width, height);
      if (!image) {
        shares_memory_ = false;
        break;
      }
    }
    if (!shares_memory_)
      for (auto& image : images_) image.reset();
  }
  if (!shares_memory_) {
    // A plain put copies the pixels into the request at once: one image is enough.
    images_[0] = DisplayImage::CreatePlain(display_, visual_, depth_, width, height);
    if (!images_[0]) throw EOutOfResources();
  }
  // A plain image exists only in slot 0, so an index left over from the shared rotation could
  // select an empty slot.
  next_image_ = 0;
}

// Draws straight to the window without touching the images; the surface must have been acquired,
// as the context is used unchecked.
void WindowSurface::Fill(const TRect& area, Pixel32 pixel) {
  XSetForeground(display_, gc_, DisplayPixel(pixel));
  XFillRectangle(display_, window_, gc_, area.Left, area.Top, static_cast<unsigned>(area.Width()),
                 static_cast<unsigned>(area.Height()));
  XFlush(display_);
}

PixelBlock WindowSurface::BeginBlock(const TRect& area) {
  const int width = area.Width(), height = area.Height();
  // Testing the first image is enough, since all are made at one size. New ones cover at least the
  // client area, so that smaller blocks reuse them: a 100 x 700 block in an 800 x 600 client makes
  // images of 800 x 700.
  if (!images_[0] || !images_[0]->Holds(width, height))
    CreateImages(std::max(width, client_.Width()), std::max(height, client_.Height()));
  DisplayImage* image = images_[next_image_].get();
  // Must come before the layout changes: the server may still be reading this image from an
  // earlier put.
  image->WaitUntilRead();
  image->LayOut(width, height);
  lent_ = image;
  lent_scratch_ = false;
  const XImage* x = image->Image();
  // Lending the image itself needs all three: the same channel layout, 32 bits a pixel and the
  // host's byte order. If one is missing, the caller draws into the scratch buffer and Present
  // converts it.
  if (model_ == Model::kPixel32 && x->bits_per_pixel == kBitsPerPixel32 && InHostOrder(*x)) {
    // The stretch writes straight into the image the server will read. A shared image's lines
    // were last read by the server: streaming stores write them without fetching them back.
    return PixelBlock{reinterpret_cast<Pixel32*>(image->Row(0)),
                      x->bytes_per_line / static_cast<int>(sizeof(Pixel32)), area,
                      image->Shared() ? PixelStore::kStreaming : PixelStore::kCached};
  }
  // The buffer is reused between blocks, so a lent block is good only until the next BeginBlock.
  scratch_.resize(static_cast<std::size_t>(width) * height);
  lent_scratch_ = true;
  return PixelBlock{scratch_.data(), width, area};
}

// Writes the block's pixels from the image's top-left corner in the display's format. At 16 bits
// the byte order has to match the host's for direct writes; at 8 bits there is none to match.
// XPutPixel is slower but copes with the remaining depths and orders.
void WindowSurface::ConvertInto(const DisplayImage& image, const PixelBlock& block) const {
  XImage* x = image.Image();
  const int width = block.area.Width();
  // Rows in the host's byte order are written directly; anything else goes through Xlib.
  const bool host_order = InHostOrder(*x);
  for (int y = 0; y < block.area.Height(); ++y) {
    // The stride counts pixels, not bytes.
    const Pixel32* row = block.pixels + y * block.stride;
    if (host_order && x->bits_per_pixel == 16) {
      auto* out = reinterpret_cast<std::uint16_t*>(image.Row(y));
      for (int column = 0; column < width; ++column)
        out[column] = static_cast<std::uint16_t>(DisplayPixel(row[column]));
    } else if (x->bits_per_pixel == 8) {
      std::uint8_t* out = image.Row(y);
      for (int column = 0; column < width; ++column)
        out[column] = static_cast<std::uint8_t>(DisplayPixel(row[column]));
    } else {
      for (int column = 0; column < width; ++column)
        XPutPixel(x, column, y, DisplayPixel(row[column]));
    }
  }
}

// Sends the block last lent by BeginBlock. Its area must still have the size given there, because
// the image was laid out for that size.
void WindowSurface::Present(const PixelBlock& block) {
  DisplayImage* image = lent_;
  // Cleared at once, so a second Present without a new BeginBlock sends nothing.
  lent_ = nullptr;
  if (!image) return;
  if (lent_scratch_) ConvertInto(*image, block);
  // Streaming stores are weakly ordered and may still be in the processor's buffers; they have to
  // reach memory before the server is told to read it.
  if (block.store == PixelStore::kStreaming) FinishStreamingStores();
  image->Put(window_, gc_, block.area.Left, block.area.Top, block.area.Width(),
             block.area.Height());
  XFlush(display_);
  // Moves on to the image put longest ago, the likeliest to have been read already. A plain put
  // has finished with its pixels, so slot 0 is simply used again.
  if (shares_memory_) next_image_ = (next_image_ + 1) % images_.size();
}

}  // namespace x11
