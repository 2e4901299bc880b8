/*
 * Finds a palette index for visible pixels in two tries: first an entry equal at 6 bits, then the
 * nearest one by distance in CIELAB. Both public functions build a Matcher over the picture and
 * the palette; AllColoursIn needs only the first try, MatchColours may need both. The Matcher
 * remembers its answers, so a search through the palette runs once per colour or index, not once
 * per pixel.
 */
#include "colour_match.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

namespace knuffix::pxfconv {

namespace pxf = graphics::pxf;

namespace {

struct Lab {
  double l, a, b;
};

double Linear(uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double LabF(double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; }

// sRGB to CIELAB under daylight (D65).
Lab ToLab(uint8_t r8, uint8_t g8, uint8_t b8) {
  const double r = Linear(r8), g = Linear(g8), b = Linear(b8);
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  const double fx = LabF(x), fy = LabF(y), fz = LabF(z);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// The comparison is made at 6 bits: 201 to 204 all become 50, so colours that differ only that
// much hold the same entry.
bool Holds(const pxf::Palette& palette, size_t entry, const Rgba& c) {
  return palette[entry * 3] == To6(c.r) && palette[entry * 3 + 1] == To6(c.g) && palette[entry * 3 + 2] == To6(c.b);
}

class Matcher {
 public:
  Matcher(const PngPicture& picture, const pxf::Palette& palette)
      : picture_(picture), palette_(palette), first_(picture.hasAlpha ? 1 : 0) {}

  bool Transparent(size_t pixel) const { return picture_.hasAlpha && picture_.At(pixel).Transparent(); }

  // The entry that holds the pixel's colour exactly, or -1; found once per
  // colour (per index of an indexed picture).
  int Exact(size_t pixel) {
    // An indexed picture is keyed by index, not by colour: if indices 5 and 9 are both the same
    // red and the palette has it at both places, each must keep its own entry.
    const uint32_t key = picture_.indexed ? 0x1000000u | picture_.samples[pixel] : picture_.At(pixel).Rgb();
    const auto [it, added] = exact_.emplace(key, -1);
    if (added) it->second = FindExact(pixel);
    return it->second;
  }

  uint8_t Match(size_t pixel) {
    if (Transparent(pixel)) return 0;
    if (const int e = Exact(pixel); e >= 0) return uint8_t(e);
    const Rgba c = picture_.At(pixel);
    const auto [it, added] = nearest_.emplace(c.Rgb(), uint8_t(0));
    if (added) it->second = Nearest(c);
    return it->second;
  }

 private:
  int FindExact(size_t pixel) const {
    const Rgba c = picture_.At(pixel);
    if (picture_.indexed) {
      const size_t own = picture_.samples[pixel];
      // A visible pixel of index 0 may not keep it in a picture with transparency, as entry 0 then
      // means transparent.
      if (own >= first_ && Holds(palette_, own, c)) return int(own);
    }
    for (size_t e = first_; e < 256; ++e)
      if (Holds(palette_, e, c)) return int(e);
    return -1;
  }

  uint8_t Nearest(const Rgba& c) {
    // The palette is converted at the first colour without an exact entry, and only once.
    if (!labs_) {
      labs_.emplace();
      for (size_t e = 0; e < 256; ++e)
        (*labs_)[e] = ToLab(To8(palette_[e * 3] & 63), To8(palette_[e * 3 + 1] & 63), To8(palette_[e * 3 + 2] & 63));
    }
    const Lab want = ToLab(c.r, c.g, c.b);
    double best = std::numeric_limits<double>::infinity();
    size_t bestEntry = first_;
    for (size_t e = first_; e < 256; ++e) {
      const Lab& have = (*labs_)[e];
      const double d = (have.l - want.l) * (have.l - want.l) + (have.a - want.a) * (have.a - want.a) +
                       (have.b - want.b) * (have.b - want.b);
      // Squared distances order the entries just as well as true ones; on a tie the lowest entry
      // wins.
      if (d < best) best = d, bestEntry = e;
    }
    return uint8_t(bestEntry);
  }

  const PngPicture& picture_;
  const pxf::Palette& palette_;
  const size_t first_;
  std::optional<std::array<Lab, 256>> labs_;
  std::unordered_map<uint32_t, int> exact_;
  std::unordered_map<uint32_t, uint8_t> nearest_;
};

}  // namespace

bool AllColoursIn(const PngPicture& picture, const pxf::Palette& palette) {
  Matcher matcher(picture, palette);
  for (size_t i = 0; i < picture.Pixels(); ++i)
    if (!matcher.Transparent(i) && matcher.Exact(i) < 0) return false;
  return true;
}

std::vector<uint8_t> MatchColours(const PngPicture& picture, const pxf::Palette& palette) {
  Matcher matcher(picture, palette);
  std::vector<uint8_t> out(picture.Pixels());
  for (size_t i = 0; i < out.size(); ++i) out[i] = matcher.Match(i);
  return out;
}

}  // namespace knuffix::pxfconv
