#include "assets/leaf_drawing.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>

#include "application_names.h"

namespace leaf_art {
namespace {

using i64 = std::int64_t;

constexpr i64 kSub = 8;             // geometry units per pixel
constexpr i64 kSamplesPerAxis = 4;  // 4 by 4 samples a pixel smooth every edge
constexpr i64 kSamples = kSamplesPerAxis * kSamplesPerAxis;
constexpr i64 kOne = 4096;    // fixed-point one: fractions along and across the leaf, turns
constexpr i64 kOpaque = 256;  // blending weight of a layer that hides what lies below

// ---- integer helpers -------------------------------------------------------------------------

i64 Clamp(i64 v, i64 lo, i64 hi) { return std::min(std::max(v, lo), hi); }

// The largest r with r * r <= n, for n >= 0.
i64 ISqrt(i64 n) {
  if (n <= 0) return 0;
  i64 r = 0;
  i64 bit = i64{1} << 62;
  while (bit > n) bit >>= 2;
  while (bit != 0) {
    if (n >= r + bit) {
      n -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return r;
}

Rgb Mix(const Rgb& a, const Rgb& b, i64 weight) {
  weight = Clamp(weight, 0, kOpaque);
  auto channel = [weight](int from, int to) {
    return static_cast<int>(from + (to - from) * weight / kOpaque);
  };
  return Rgb{channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

// The sine of phase / kOne turns, times kOne. A rational approximation (within 0.2 %, smooth
// and exactly odd), so no floating-point library is involved.
i64 SinTurns(i64 phase) {
  constexpr i64 kHalf = kOne / 2;
  i64 p = ((phase % kOne) + kOne) % kOne;
  const i64 sign = p < kHalf ? 1 : -1;
  if (p >= kHalf) p -= kHalf;
  const i64 q = p * (kHalf - p);
  return sign * (16 * q * kOne) / (5 * kHalf * kHalf - 4 * q);
}

// ---- what a picture is made of ---------------------------------------------------------------

// A gust line across the sky: y = y0 + amplitude * sin(phase + x / wavelength turns).
struct Streak {
  int x0, x1, y0;      // pixels
  int amplitude;       // pixels
  int wavelength;      // pixels
  i64 phase;           // kOne turns
  i64 half_thickness;  // geometry units
  i64 weight;          // blending weight at its strongest
};

// A blemish on the leaf: at fraction `along` of its length, `across` its half width (signed).
struct Spot {
  i64 along, across;  // kOne
  i64 radius;         // geometry units
};

struct Sky {
  Rgb top, bottom;
  Rgb glow;
  int glow_x, glow_y, glow_radius;  // pixels
  Rgb border, border_alt;           // the rim round the picture: bands of these two...
  Rgb border_light;                 // ...rippled with this
  Rgb shadow;                       // the sky under the leaf's shadow
  int shadow_dx, shadow_dy;         // pixels
};

struct Leaf {
  int base_x, base_y;          // where the stem meets the blade, pixels
  int dir_x, dir_y, dir_len;   // towards the tip: a Pythagorean triple, so turning is exact
  int length, half_width;      // pixels
  int bend;                    // sideways offset of the tip from the straight line, pixels
  int stem_length, stem_bend;  // pixels
  Rgb base, tip, rim, rib, vein, stem;
  i64 dark_side;  // weight of the rim colour on the half turned from the light
  Rgb spot;
};

struct Scene {
  Sky sky;
  std::span<const Streak> streaks;
  Leaf leaf;
  std::span<const Spot> spots;
};

// ---- the two scenes --------------------------------------------------------------------------

constexpr Streak kRisingStreaks[] = {
    {18, 250, 58, 7, 210, 0, 7, 120},     {290, 486, 34, 5, 170, 1200, 6, 95},
    {40, 215, 246, 6, 180, 2600, 6, 105}, {330, 482, 262, 4, 150, 600, 5, 80},
    {210, 372, 140, 4, 160, 3000, 5, 55},
};

constexpr Streak kFallingStreaks[] = {
    {24, 200, 196, 6, 190, 1800, 7, 115}, {250, 478, 50, 6, 200, 300, 6, 100},
    {60, 190, 262, 4, 150, 1000, 5, 85},  {300, 470, 272, 5, 170, 2400, 6, 95},
    {30, 140, 36, 4, 140, 3400, 5, 60},
};

constexpr Spot kFallingSpots[] = {
    {1450, 2100, 9 * kSub},  {2300, -1500, 6 * kSub}, {3050, 1200, 5 * kSub},
    {1900, -2700, 4 * kSub}, {2800, 2900, 4 * kSub},
};

constexpr Sky kRisingSky{
    .top = {178, 224, 240},
    .bottom = {232, 246, 236},
    .glow = {255, 253, 232},
    .glow_x = 430,
    .glow_y = 40,
    .glow_radius = 260,
    .border = {34, 138, 164},
    .border_alt = {52, 164, 140},
    .border_light = {150, 222, 226},
    .shadow = {128, 170, 178},
    .shadow_dx = 8,
    .shadow_dy = 10,
};

constexpr Sky kFallingSky{
    .top = {192, 226, 238},
    .bottom = {246, 238, 214},
    .glow = {255, 246, 220},
    .glow_x = 80,
    .glow_y = 250,
    .glow_radius = 280,
    .border = {212, 140, 62},
    .border_alt = {234, 190, 100},
    .border_light = {250, 230, 176},
    .shadow = {166, 160, 150},
    .shadow_dx = 8,
    .shadow_dy = 10,
};

constexpr Leaf kRisingLeaf{
    .base_x = 338,
    .base_y = 206,
    .dir_x = -4,
    .dir_y = -3,
    .dir_len = 5,
    .length = 250,
    .half_width = 74,
    .bend = -12,
    .stem_length = 46,
    .stem_bend = 10,
    .base = {52, 128, 44},
    .tip = {118, 182, 64},
    .rim = {36, 92, 36},
    .rib = {196, 226, 138},
    .vein = {166, 210, 110},
    .stem = {90, 120, 40},
    .dark_side = 84,
    .spot = {52, 128, 44},
};

constexpr Leaf kFallingLeaf{
    .base_x = 160,
    .base_y = 78,
    .dir_x = 15,
    .dir_y = 8,
    .dir_len = 17,
    .length = 240,
    .half_width = 72,
    .bend = 12,
    .stem_length = 44,
    .stem_bend = -10,
    .base = {226, 150, 34},
    .tip = {244, 196, 62},
    .rim = {176, 82, 24},
    .rib = {252, 226, 150},
    .vein = {250, 214, 120},
    .stem = {134, 84, 36},
    .dark_side = 96,
    .spot = {170, 96, 34},
};

const Scene& SceneOf(LeafPicture which) {
  static const Scene kRising{kRisingSky, kRisingStreaks, kRisingLeaf, std::span<const Spot>{}};
  static const Scene kFalling{kFallingSky, kFallingStreaks, kFallingLeaf, kFallingSpots};
  return which == LeafPicture::kRising ? kRising : kFalling;
}

// ---- the leaf's shape ------------------------------------------------------------------------

// The blade's half width along its length, kOne at its widest: a round base and a pointed tip,
// sqrt(t) * (1 - t) * (1 + t), normalised.
const std::array<i64, kOne + 1>& BladeProfile() {
  static const std::array<i64, kOne + 1> kProfile = [] {
    std::array<i64, kOne + 1> raw{};
    for (i64 t = 0; t <= kOne; ++t)
      raw[static_cast<std::size_t>(t)] = ISqrt(t * kOne) * (kOne - t) / kOne * (kOne + t);
    const i64 widest = *std::max_element(raw.begin(), raw.end());
    for (i64& w : raw) w = w * kOne / widest;
    return raw;
  }();
  return kProfile;
}

constexpr i64 kTeeth = 19;       // small teeth along the margin, pointing to the tip
constexpr i64 kToothDepth = 80;  // kOne of the half width

// Where a point sits relative to the leaf, in the leaf's own frame.
struct LeafPoint {
  i64 along = 0;       // geometry units from the stem joint towards the tip
  i64 across = 0;      // geometry units from the (bent) midrib
  i64 t = 0;           // fraction of the length, kOne
  i64 half_width = 0;  // geometry units at t
  bool in_blade = false;
  bool in_stem = false;
  i64 stem_across = 0;
  i64 stem_half = 0;
};

LeafPoint Locate(const Leaf& leaf, i64 x, i64 y) {
  LeafPoint p;
  const i64 dx = x - leaf.base_x * kSub;
  const i64 dy = y - leaf.base_y * kSub;
  p.along = (dx * leaf.dir_x + dy * leaf.dir_y) / leaf.dir_len;
  const i64 side = (-dx * leaf.dir_y + dy * leaf.dir_x) / leaf.dir_len;
  const i64 length = leaf.length * kSub;

  if (p.along >= 0 && p.along <= length) {
    p.t = p.along * kOne / length;
    p.across = side - leaf.bend * kSub * p.t / kOne * p.t / kOne;
    const i64 tooth_phase = (p.t * kTeeth) % kOne;
    const i64 fade = Clamp(std::min(p.t - 400, kOne - 120 - p.t) * 8, 0, kOne);
    const i64 tooth = kOne - kToothDepth * (kOne - tooth_phase) / kOne * fade / kOne;
    p.half_width = leaf.half_width * kSub * BladeProfile()[static_cast<std::size_t>(p.t)] / kOne *
                   tooth / kOne;
    p.in_blade = std::abs(p.across) <= p.half_width;
  }

  // The stem runs back from the joint, curving, and tapers; its end is rounded.
  const i64 stem_len = leaf.stem_length * kSub;
  const i64 back = -p.along;
  if (back >= -2 * kSub && back <= stem_len + 3 * kSub) {
    const i64 s = Clamp(back, 0, stem_len) * kOne / stem_len;
    p.stem_across = side - leaf.stem_bend * kSub * s / kOne * s / kOne;
    p.stem_half = (22 - 7 * s / kOne) * kSub / 10;
    if (back <= stem_len) {
      p.in_stem = std::abs(p.stem_across) <= p.stem_half;
    } else {
      const i64 over = back - stem_len;
      p.in_stem = over * over + p.stem_across * p.stem_across <= p.stem_half * p.stem_half;
    }
  }
  return p;
}

// ---- painting ---------------------------------------------------------------------------------

Rgb SkyAt(const Sky& sky, i64 x, i64 y, int picture_height = kPictureHeight) {
  const i64 height = picture_height * kSub;
  Rgb c = Mix(sky.top, sky.bottom, y * kOpaque / height);
  const i64 gx = x - sky.glow_x * kSub;
  const i64 gy = y - sky.glow_y * kSub;
  const i64 r = sky.glow_radius * kSub;
  const i64 nearness = kOne - (gx * gx + gy * gy) * kOne / (r * r);
  if (nearness > 0) c = Mix(c, sky.glow, 150 * nearness / kOne * nearness / kOne);
  return c;
}

Rgb StreaksOver(Rgb c, std::span<const Streak> streaks, i64 x, i64 y) {
  constexpr Rgb kWhite{255, 255, 255};
  constexpr i64 kTaper = 60 * kSub;
  for (const Streak& s : streaks) {
    const i64 from = s.x0 * kSub;
    const i64 to = s.x1 * kSub;
    if (x < from || x > to) continue;
    const i64 phase = s.phase + (x - from) * kOne / (s.wavelength * kSub);
    const i64 centre = s.y0 * kSub + s.amplitude * kSub * SinTurns(phase) / kOne;
    const i64 ends = std::min({kOne, (x - from) * kOne / kTaper, (to - x) * kOne / kTaper});
    const i64 half = s.half_thickness * (kOne + ends) / (2 * kOne);
    if (std::abs(y - centre) > half) continue;
    c = Mix(c, kWhite, s.weight * ends / kOne);
  }
  return c;
}

// The lateral veins leave the midrib at these fractions of the length, curving to the tip.
constexpr i64 kVeinStarts[] = {560, 920, 1290, 1660, 2030, 2400, 2760, 3100, 3420};

Rgb BladeAt(const Scene& scene, const LeafPoint& p) {
  const Leaf& leaf = scene.leaf;
  const i64 dist = std::abs(p.across);
  const i64 nrm =
      dist * kOne / std::max<i64>(p.half_width, 1);  // 0 on the midrib, kOne at the edge

  Rgb c = Mix(leaf.base, leaf.tip, p.t * kOpaque / kOne);
  // The half turned from the light is darker; the lit half has a soft sheen near the rib.
  if (p.across > 0) c = Mix(c, leaf.rim, leaf.dark_side);
  const i64 highlight = Clamp(kOne - std::abs(nrm - 1500) * 3, 0, kOne);
  if (p.across <= 0) c = Mix(c, Rgb{255, 255, 230}, 46 * highlight / kOne);
  c = Mix(c, leaf.rim, 120 * nrm / kOne * nrm / kOne * nrm / kOne);

  for (const Spot& s : scene.spots) {
    const i64 sa = (p.t - s.along) * leaf.length * kSub / kOne;
    const i64 sc = p.across - s.across * p.half_width / kOne;
    const i64 d2 = sa * sa + sc * sc;
    const i64 r2 = s.radius * s.radius;
    if (d2 < r2) c = Mix(c, leaf.spot, 150 * (r2 - d2) / r2 + 40);
  }

  // Lateral veins: u = start + 0.75 |v| + 0.4 v^2 / W, drawn a little inside the margin.
  const i64 width = leaf.half_width * kSub;
  if (nrm < 3700) {
    for (i64 start : kVeinStarts) {
      const i64 curve =
          start * leaf.length * kSub / kOne + dist * 3 / 4 + 2 * dist * dist / (5 * width);
      const i64 off = std::abs(p.along - curve) * 4 / 5;  // roughly across the vein
      const i64 half = kSub * (10 - 6 * nrm / kOne) / 10;
      if (off <= half) {
        c = Mix(c, leaf.vein, 170 * (kOne - nrm) / kOne);
        break;
      }
    }
  }

  // The midrib, tapering to the tip, with a thin shade on its dark side.
  const i64 rib_half = kSub * (26 - 20 * p.t / kOne) / 10;
  if (dist <= rib_half) {
    c = Mix(c, leaf.rib, 220);
  } else if (p.across > 0 && dist <= rib_half + kSub) {
    c = Mix(c, leaf.rim, 70);
  }

  // A fine darker line along the margin.
  if (p.half_width - dist <= kSub + kSub / 2) c = Mix(c, leaf.rim, 150);
  return c;
}

Rgb StemAt(const Leaf& leaf, const LeafPoint& p) {
  Rgb c = leaf.stem;
  if (p.stem_across > p.stem_half / 3) c = Mix(c, Rgb{0, 0, 0}, 60);
  if (p.stem_across < -p.stem_half / 3) c = Mix(c, Rgb{255, 240, 200}, 40);
  return c;
}

// The leaf's shadow over the sky colour c: the same leaf a little to the side, soft towards its
// edge.
Rgb ShadowOver(Rgb c, const Scene& scene, i64 x, i64 y) {
  const Sky& sky = scene.sky;
  const LeafPoint shade = Locate(scene.leaf, x - sky.shadow_dx * kSub, y - sky.shadow_dy * kSub);
  if (shade.in_blade || shade.in_stem) {
    i64 depth = kOne;
    if (shade.in_blade)
      depth = Clamp((shade.half_width - std::abs(shade.across)) * kOne / (6 * kSub), 0, kOne);
    c = Mix(c, sky.shadow, 110 * depth / kOne);
  }
  return c;
}

Rgb SampleAt(const Scene& scene, i64 x, i64 y) {
  Rgb c = SkyAt(scene.sky, x, y);
  c = StreaksOver(c, scene.streaks, x, y);
  c = ShadowOver(c, scene, x, y);

  const LeafPoint p = Locate(scene.leaf, x, y);
  if (p.in_blade) return BladeAt(scene, p);
  if (p.in_stem) return StemAt(scene.leaf, p);
  return c;
}

// The outermost pixels are what stays behind as the picture glides without being erased: the
// trail is these edges, shifted along the sway. Bands of colour along the edge so the trail
// shows as ribbons that follow the leaf's path.
constexpr i64 kBorderWeights[] = {256, 210, 100, 36};
constexpr i64 kBandPeriod = 170;     // pixels along the edge
constexpr i64 kRippleOffset = 1100;  // kOne turns between the two band patterns
constexpr i64 kRipplePeriod = 64;    // pixels

Rgb BorderAt(const Sky& sky, int along, int edge) {
  const i64 band = (kOne + SinTurns(along * kOne / kBandPeriod)) / 2;
  const i64 ripple = (kOne + SinTurns(kRippleOffset + along * kOne / kRipplePeriod)) / 2;
  Rgb c = Mix(sky.border, sky.border_alt, band * kOpaque / kOne);
  c = Mix(c, sky.border_light, 70 * ripple / kOne);
  if (edge == 1) c = Mix(c, sky.border_light, 120);
  return c;
}

Rgb WithBorder(const Sky& sky, Rgb c, int x, int y) {
  const int from_side = std::min(x, kPictureWidth - 1 - x);
  const int from_end = std::min(y, kPictureHeight - 1 - y);
  const int edge = std::min(from_side, from_end);
  if (edge >= static_cast<int>(std::size(kBorderWeights))) return c;
  const int along = from_end <= from_side ? x : y;
  return Mix(c, BorderAt(sky, along, edge), kBorderWeights[edge]);
}

// The icon is laid out on a square of this many pixels and scaled to each size: the rising
// leaf's colours on a blade that runs from the lower left corner to the upper right one.
constexpr int kIconDesignSize = 256;
constexpr Leaf kIconLeaf = [] {
  Leaf leaf = kRisingLeaf;
  leaf.base_x = 72;
  leaf.base_y = 184;
  leaf.dir_x = 20;  // 20-21-29: close to the diagonal, and exact
  leaf.dir_y = -21;
  leaf.dir_len = 29;
  leaf.length = 186;
  leaf.half_width = 62;
  leaf.bend = -12;
  leaf.stem_length = 40;
  leaf.stem_bend = 8;
  return leaf;
}();

// At least one sample per design pixel on small icons, so the veins and the rib still weigh in.
int IconSamplesPerAxis(int size) { return std::max(4, kIconDesignSize / size); }

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFFu);
  Put16(out, v >> 16);
}

// The mean of kSamples samples spread evenly over the pixel (x, y), rounded.
template <typename Sample>
Rgb MeanOfSamples(int x, int y, const Sample& sample) {
  constexpr i64 kStep = kSub / kSamplesPerAxis;
  i64 r = 0, g = 0, b = 0;
  for (i64 sy = 0; sy < kSamplesPerAxis; ++sy) {
    for (i64 sx = 0; sx < kSamplesPerAxis; ++sx) {
      const Rgb s = sample(x * kSub + sx * kStep + kStep / 2, y * kSub + sy * kStep + kStep / 2);
      r += s.r;
      g += s.g;
      b += s.b;
    }
  }
  return Rgb{static_cast<int>((r + kSamples / 2) / kSamples),
             static_cast<int>((g + kSamples / 2) / kSamples),
             static_cast<int>((b + kSamples / 2) / kSamples)};
}

// ---- the installer's pictures ----------------------------------------------------------------

// A leaf of the bundled pictures moved to (base_x, base_y) and scaled to `length` pixels, its
// direction kept.
constexpr Leaf Placed(Leaf leaf, int base_x, int base_y, int length) {
  auto scale = [&](int v) { return v * length / leaf.length; };
  leaf.half_width = scale(leaf.half_width);
  leaf.bend = scale(leaf.bend);
  leaf.stem_length = scale(leaf.stem_length);
  leaf.stem_bend = scale(leaf.stem_bend);
  leaf.base_x = base_x;
  leaf.base_y = base_y;
  leaf.length = length;
  return leaf;
}

// The installer's pages show both leaves in one sky: the rising one's sky at the top, the
// falling one's at the foot, as the animation goes from one to the other.
constexpr Sky InstallerSky(int glow_x, int glow_y, int glow_radius, int shadow_offset) {
  Sky sky = kRisingSky;
  sky.bottom = kFallingSky.bottom;
  sky.glow_x = glow_x;
  sky.glow_y = glow_y;
  sky.glow_radius = glow_radius;
  sky.shadow_dx = shadow_offset;
  sky.shadow_dy = shadow_offset;
  return sky;
}

struct InstallerScene {
  int width, height;
  Sky sky;
  std::span<const Streak> streaks;
  Leaf rising, falling;
};

constexpr Streak kWizardStreaks[] = {
    {10, 150, 64, 5, 120, 400, 5, 100},
    {20, 156, 196, 4, 110, 2200, 5, 90},
    {12, 120, 296, 3, 100, 1300, 4, 70},
};

constexpr Streak kHeaderStreaks[] = {
    {4, 96, 18, 2, 60, 900, 3, 90},
    {10, 120, 44, 2, 70, 2600, 3, 80},
};

const InstallerScene& InstallerSceneOf(InstallerPicture which) {
  // The MUI sizes: the welcome and finish pages' picture, the inner pages' header.
  static const InstallerScene kWizard{kInstallerWizardWidth,
                                      kInstallerWizardHeight,
                                      InstallerSky(130, 20, 200, 4),
                                      kWizardStreaks,
                                      Placed(kIconLeaf, 40, 166, 118),
                                      Placed(kFallingLeaf, 26, 214, 112)};
  static const InstallerScene kHeader{kInstallerHeaderWidth,
                                      kInstallerHeaderHeight,
                                      InstallerSky(140, 4, 90, 2),
                                      kHeaderStreaks,
                                      Placed(kIconLeaf, 96, 48, 44),
                                      Placed(kFallingLeaf, 60, 10, 36)};
  return which == InstallerPicture::kWizard ? kWizard : kHeader;
}

Rgb InstallerSampleAt(const InstallerScene& scene, i64 x, i64 y) {
  const Scene rising{scene.sky, {}, scene.rising, {}};
  const Scene falling{scene.sky, {}, scene.falling, kFallingSpots};
  Rgb c = SkyAt(scene.sky, x, y, scene.height);
  c = StreaksOver(c, scene.streaks, x, y);
  c = ShadowOver(ShadowOver(c, rising, x, y), falling, x, y);
  // The rising leaf above the falling one where they meet.
  for (const Scene* leaf : {&rising, &falling}) {
    const LeafPoint p = Locate(leaf->leaf, x, y);
    if (p.in_blade) return BladeAt(*leaf, p);
    if (p.in_stem) return StemAt(leaf->leaf, p);
  }
  return c;
}

}  // namespace

std::string_view FileName(LeafPicture which) {
  return which == LeafPicture::kRising ? application_names::kRisingPicture
                                       : application_names::kFallingPicture;
}

Picture DrawLeafPicture(LeafPicture which) {
  const Scene& scene = SceneOf(which);
  Picture picture{kPictureWidth, kPictureHeight, {}};
  picture.pixels.reserve(static_cast<std::size_t>(kPictureWidth) * kPictureHeight);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      picture.pixels.push_back(WithBorder(
          scene.sky, MeanOfSamples(x, y, [&](i64 sx, i64 sy) { return SampleAt(scene, sx, sy); }),
          x, y));
  return picture;
}

std::string_view FileName(InstallerPicture which) {
  return which == InstallerPicture::kWizard ? "installer/wizard.bmp" : "installer/header.bmp";
}

Picture DrawInstallerPicture(InstallerPicture which) {
  const InstallerScene& scene = InstallerSceneOf(which);
  Picture picture{scene.width, scene.height, {}};
  picture.pixels.reserve(static_cast<std::size_t>(scene.width) * scene.height);
  for (int y = 0; y < scene.height; ++y)
    for (int x = 0; x < scene.width; ++x)
      picture.pixels.push_back(
          MeanOfSamples(x, y, [&](i64 sx, i64 sy) { return InstallerSampleAt(scene, sx, sy); }));
  return picture;
}

std::vector<std::uint8_t> EncodeBmp24(const Picture& picture) {
  constexpr std::uint32_t kFileHeaderSize = 14;
  constexpr std::uint32_t kInfoHeaderSize = 40;
  constexpr std::uint32_t kBitsPerPixel = 24;
  constexpr std::uint32_t kPixelsPerMetre = 3780;  // 96 dots per inch
  const auto width = static_cast<std::uint32_t>(picture.width);
  const auto height = static_cast<std::uint32_t>(picture.height);
  const std::uint32_t stride = (width * 3 + 3) & ~3u;
  const std::uint32_t data_size = stride * height;

  std::vector<std::uint8_t> out;
  out.reserve(kFileHeaderSize + kInfoHeaderSize + data_size);
  out.push_back('B');
  out.push_back('M');
  Put32(out, kFileHeaderSize + kInfoHeaderSize + data_size);
  Put32(out, 0);  // reserved
  Put32(out, kFileHeaderSize + kInfoHeaderSize);
  Put32(out, kInfoHeaderSize);
  Put32(out, width);
  Put32(out, height);  // positive: bottom-up
  Put16(out, 1);       // planes
  Put16(out, kBitsPerPixel);
  Put32(out, 0);  // uncompressed
  Put32(out, data_size);
  Put32(out, kPixelsPerMetre);
  Put32(out, kPixelsPerMetre);
  Put32(out, 0);  // colours used: none, no table
  Put32(out, 0);  // important colours: all
  for (int y = picture.height - 1; y >= 0; --y) {
    for (int x = 0; x < picture.width; ++x) {
      const Rgb& c = picture.At(x, y);
      out.push_back(static_cast<std::uint8_t>(c.b));
      out.push_back(static_cast<std::uint8_t>(c.g));
      out.push_back(static_cast<std::uint8_t>(c.r));
    }
    for (std::uint32_t pad = width * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

Icon DrawLeafIcon(int size) {
  const Scene scene{kRisingSky, {}, kIconLeaf, {}};
  const i64 samples = IconSamplesPerAxis(size);
  // Sample centres in geometry units of the design square: (2k + 1) / 2 of a sample's width.
  const i64 span = 2 * samples * size;
  auto at = [&](int pixel, i64 sample) {
    return ((pixel * samples + sample) * 2 + 1) * kIconDesignSize * kSub / span;
  };
  Icon icon{size, {}};
  icon.pixels.reserve(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      i64 r = 0, g = 0, b = 0, covered = 0;
      for (i64 sy = 0; sy < samples; ++sy) {
        for (i64 sx = 0; sx < samples; ++sx) {
          const LeafPoint p = Locate(scene.leaf, at(x, sx), at(y, sy));
          if (!p.in_blade && !p.in_stem) continue;
          const Rgb c = p.in_blade ? BladeAt(scene, p) : StemAt(scene.leaf, p);
          r += c.r;
          g += c.g;
          b += c.b;
          ++covered;
        }
      }
      if (covered == 0) {
        icon.pixels.push_back(Rgba{});
        continue;
      }
      const i64 total = samples * samples;
      icon.pixels.push_back(Rgba{static_cast<int>((r + covered / 2) / covered),
                                 static_cast<int>((g + covered / 2) / covered),
                                 static_cast<int>((b + covered / 2) / covered),
                                 static_cast<int>((covered * 255 + total / 2) / total)});
    }
  }
  return icon;
}

}  // namespace leaf_art
