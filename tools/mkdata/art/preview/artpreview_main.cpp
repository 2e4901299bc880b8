// artpreview OUTDIR [SCALE]: composes the generated pictures the way the
// game draws them (sprites with colour 0 transparent, rats at offset +
// ratOrigins + 1, the hammer at hammerPositions - (160, 100), the scythe at
// (0, 0)) and writes PNG files to look at.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "art/art.h"
#include "art/geometry.h"
#include "platform/hosts/captures.h"

using namespace knuffix::mkdata::art;

namespace {

struct Screen {
  int width, height;
  std::vector<uint8_t> pixels;
  Screen(int w, int h) : width(w), height(h), pixels(size_t(w) * h, 0) {}
  void Draw(const Image& img, int x, int y, bool sprite = true) {
    for (int j = 0; j < img.height; ++j)
      for (int i = 0; i < img.width; ++i) {
        const uint8_t c = img.pixels[size_t(j) * img.width + i];
        const int sx = x + i, sy = y + j;
        if ((c != 0 || !sprite) && sx >= 0 && sy >= 0 && sx < width && sy < height)
          pixels[size_t(sy) * width + sx] = c;
      }
  }
};

void Save(const Screen& s, const std::filesystem::path& path, int scale) {
  const auto& pal = GamePalette();
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(s.width) * s.height * 3 * scale * scale);
  for (int y = 0; y < s.height * scale; ++y)
    for (int x = 0; x < s.width * scale; ++x) {
      const uint8_t c = s.pixels[size_t(y / scale) * s.width + x / scale];
      for (int k = 0; k < 3; ++k) rgb.push_back(uint8_t(pal[3 * c + k] * 255 / 63));
    }
  std::string error;
  if (!knuffix::platform::hosts::WritePng(path.string(), rgb, uint32_t(s.width * scale),
                                          uint32_t(s.height * scale), error))
    std::fprintf(stderr, "%s\n", error.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: artpreview OUTDIR [SCALE]\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const int scale = argc > 2 ? std::stoi(argv[2]) : 2;
  std::filesystem::create_directories(out);
  const auto field = FieldBackgrounds();
  SpriteSet rats[3] = {RatPictures(0), RatPictures(1), RatPictures(2)};
  SpriteSet heads[3] = {BeheadingPictures(0), BeheadingPictures(0), BeheadingPictures(2)};
  auto drawRat = [&](Screen& s, int hole, int kind, int frame) {
    const SpriteSet& set = frame < 20 ? rats[kind] : heads[kind];
    const int k = frame < 20 ? frame : frame - 20;
    s.Draw(set.pictures[k], set.offsets[k].x + kRatOrigins[hole].x + 1, set.offsets[k].y + kRatOrigins[hole].y + 1);
  };
  // The field with a rat in each hole, and the game's overlays.
  {
    Screen s(320, 200);
    s.Draw(field[0], 0, 0, false);
    const int frames[9] = {4, 7, 10, 2, 12, 16, 22, 23, 9};  // a brown rat in hole 7 under the scythe
    const auto blood = BloodMarks();
    s.Draw(blood[2], kBloodPositions[5].x, kBloodPositions[5].y);
    s.Draw(blood[5], kBloodPositions[6].x, kBloodPositions[6].y);
    for (int h = 0; h < 9; ++h) drawRat(s, h, h % 3, frames[h]);
    const auto digits = Digits();
    s.Draw(digits[10], 5, 175);
    s.Draw(digits[4], 5 + digits[10].width, 175);
    s.Draw(digits[2], 5 + digits[10].width + digits[4].width, 175);
    s.Draw(ChargeIcon(), 256, 160);
    s.Draw(RenderText(TextFont(), "3x", 17), 255, 185);
    s.Draw(CursorHammer(), 200 - 33, 60 - 40);
    Save(s, out / "field_rats.png", scale);
  }
  // A risen rat in every hole under the outlines of the click rectangles,
  // to see that heads keep out of the holes behind.
  {
    Screen s(320, 200);
    s.Draw(field[0], 0, 0, false);
    for (int h = 0; h < 9; ++h) drawRat(s, h, h % 3, 5 + (h * 3) % 10);
    for (const auto& r : kHoleRects)
      for (int x = r.x1; x <= r.x2; ++x)
        for (int y = r.y1; y <= r.y2; ++y)
          if (x == r.x1 || x == r.x2 || y == r.y1 || y == r.y2) s.pixels[size_t(y) * 320 + x] = knuffix::mkdata::art::pal::kRing;
    Save(s, out / "field_holes.png", scale);
  }
  // Every rat picture in hole 4, one sheet per kind.
  for (int kind = 0; kind < 3; ++kind) {
    Screen s(480, 180);
    for (int f = 0; f < 30; ++f) {
      Screen cell(320, 200);
      cell.Draw(field[0], 0, 0, false);
      drawRat(cell, 4, kind, f);
      Image crop;
      crop.width = 48, crop.height = 60;
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 48; ++x) crop.pixels.push_back(cell.pixels[size_t(100 + y) * 320 + 133 + x]);
      s.Draw(crop, (f % 10) * 48, (f / 10) * 60, false);
    }
    Save(s, out / ("rats_" + std::to_string(kind) + ".png"), scale);
  }
  // The hammer's swing on hole 4 and hole 3.
  {
    const auto hammer = HammerSwing();
    for (int k = 0; k < 5; ++k) {
      Screen s(320, 200);
      s.Draw(field[k % 4], 0, 0, false);
      drawRat(s, 4, 0, 8);
      const int h = k == 4 ? 3 : 4;
      if (k == 4) drawRat(s, 3, 1, 16);
      s.Draw(hammer[k], kHammerPositions[h].x - 160, kHammerPositions[h].y - 100);
      Save(s, out / ("hammer_" + std::to_string(k) + ".png"), scale);
    }
  }
  // Each scythe picture over the field.
  {
    const auto scythe = ScytheMan();
    for (int k = 0; k < 10; ++k) {
      Screen s(320, 200);
      s.Draw(field[k % 4], 0, 0, false);
      for (int h = 0; h < 9; ++h) drawRat(s, h, h % 3, 9);
      s.Draw(scythe[k], 0, 0);
      Save(s, out / ("scythe_" + std::to_string(k) + ".png"), scale);
    }
  }
  // The menu tile, 2 x 2 to show the seams, and the fonts.
  {
    const auto tiles = OptionTiles();
    for (int k : {0, 15, 29}) {
      Screen s(512, 512);
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) s.Draw(tiles[k], i * 256, j * 256, false);
      const char* words[6] = {"START", "GESCHWINDIGKEIT", "ANZAHL RATTEN", "MIN.PLATTHAUEN", "SOUNDEFFEKTE",
                              "BEENDEN"};
      for (int w = 0; w < 6; ++w) s.Draw(RenderText(TitleFont(), words[w], pal::kMenuText, pal::kMenuShadow), 40, 40 + w * 29);
      Save(s, out / ("option_" + std::to_string(k) + ".png"), 1);
    }
  }
  {
    Screen s(320, 200);
    s.Draw(field[0], 0, 0, false);
    std::string all;
    for (int c = 32; c < 127; ++c) all += char(c);
    all += "\x8E\x99\x9A\x84\x94\x81\xE1";
    const auto text = TextFont();
    for (size_t k = 0; k < all.size(); k += 50)
      s.Draw(RenderText(text, all.substr(k, 50), 17), 2, 20 + int(k / 50) * 10);
    s.Draw(RenderText(TitleFont(), "GEWONNEN! \x8E\x99\x9A 0123", 17, 0), 10, 60);
    s.Draw(RenderText(text, "RATTEN INSGESAMT: 42", 17), 90, 100);
    s.Draw(RenderText(text, "BEN\x99TIGT: 75% \x9A" "BUNG MACHT DEN MEISTER", 17), 40, 110);
    s.Draw(TitleLogo(), 60, 130);
    Save(s, out / "fonts.png", scale);
  }
  // The option menu as the game lays it out (without the turn): the six
  // words centred in a column, the second one selected at 110 %.
  {
    const auto tiles = OptionTiles();
    Screen s(320, 200);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) s.pixels[size_t(y) * 320 + x] = tiles[3].pixels[size_t((y + 28) % 256) * 256 + (x + 96) % 256];
    const auto font = TitleFont();
    const char* words[6] = {"START", "GESCHWINDIGKEIT", "ANZAHL RATTEN", "MIN.PLATTHAUEN", "SOUNDEFFEKTE", "BEENDEN"};
    int total = 0;
    for (int w = 0; w < 6; ++w) total += font.height + 2 + 7;
    int y = (200 - total) / 2;
    const int zoom[6] = {87, 110, 87, 74, 61, 48};
    for (int w = 0; w < 6; ++w) {
      const Image pic = RenderText(font, words[w], pal::kMenuText, pal::kMenuShadow);
      const int zw = pic.width * zoom[w] / 100, zh = pic.height * zoom[w] / 100;
      Image scaled;
      scaled.width = uint16_t(zw), scaled.height = uint16_t(zh);
      for (int j = 0; j < zh; ++j)
        for (int i = 0; i < zw; ++i) scaled.pixels.push_back(pic.pixels[size_t(j * 100 / zoom[w]) * pic.width + i * 100 / zoom[w]]);
      const int top = y, bottom = y + font.height + 2 + 7 - 1;
      s.Draw(scaled, (320 - zw) / 2, top + (bottom - top - zh) / 2);
      y += font.height + 2 + 7;
    }
    Save(s, out / "menu.png", scale);
  }
  // The red tint of the time bar and of the result screen, as the game's
  // shade table (100, 12, 12) makes it: nearest colour by the largest
  // component difference, lowest index first.
  {
    const auto& pal = GamePalette();
    auto nearest = [&](int r, int g, int b) {
      int best = 0, bestD = 64;
      for (int i = 0; i < 256; ++i) {
        const int d = std::max({std::abs(r - pal[3 * i]), std::abs(g - pal[3 * i + 1]), std::abs(b - pal[3 * i + 2])});
        if (d < bestD) bestD = d, best = i;
      }
      return uint8_t(best);
    };
    uint8_t shade[256];
    for (int p = 0; p < 256; ++p) shade[p] = nearest(pal[3 * p], pal[3 * p + 1] * 12 / 100, pal[3 * p + 2] * 12 / 100);
    for (int tinted = 0; tinted < 2; ++tinted) {
      Screen s(320, 200);
      s.Draw(field[1], 0, 0, false);
      for (int h = 0; h < 9; ++h) drawRat(s, h, h % 3, 6 + h);
      s.Draw(ScytheMan()[7], 0, 0);
      const int x2 = tinted ? 319 : 200, y2 = tinted ? 199 : 12, x1 = tinted ? 0 : 2, y1 = tinted ? 0 : 2;
      for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) s.pixels[size_t(y) * 320 + x] = shade[s.pixels[size_t(y) * 320 + x]];
      if (tinted) {
        s.Draw(RenderText(TitleFont(), "GEWONNEN!", 0), 160 - 9 * 13 / 2 + 1, 26);
        s.Draw(RenderText(TitleFont(), "GEWONNEN!", 17), 160 - 9 * 13 / 2, 25);
        s.Draw(RenderText(TextFont(), "RATTEN INSGESAMT: 42", 17), 100, 70);
      }
      Save(s, out / (tinted ? "tint_result.png" : "tint_timebar.png"), scale);
    }
  }
  // The small pictures close up: digits, blood levels on hole 4, the charge
  // icon with its count, the cursor hammer.
  {
    Screen s(160, 100);
    Screen field0(320, 200);
    field0.Draw(field[0], 0, 0, false);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 160; ++x) s.pixels[size_t(y) * 160 + x] = field0.pixels[size_t(y + 100) * 320 + x + 120];
    const auto digits = Digits();
    int x = 2;
    for (const Image& d : digits) s.Draw(d, x, 2), x += d.width;
    const auto blood = BloodMarks();
    for (int k = 0; k < 6; ++k) s.Draw(blood[k], 2 + (k % 3) * 52, 24 + (k / 3) * 30);
    s.Draw(ChargeIcon(), 130, 60);
    s.Draw(RenderText(TextFont(), "2x", 17), 129, 85);
    s.Draw(CursorHammer(), 60, 52);
    Save(s, out / "small.png", 4);
  }
  return 0;
}
