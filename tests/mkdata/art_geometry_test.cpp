// The pictures fit the game's geometry: rats stand in their holes by the
// game's placing rule, the hammer lands on the hole, the scythe's blade
// crosses each row in its picture, the small pictures fit their places,
// the menu tile is seamless and loops, and the palette holds the entries
// the game relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "art/art.h"
#include "art/geometry.h"
#include "graphics/graphics_fixture.h"

namespace knuffix::mkdata::art {
namespace {

// The box of the drawn pixels of a picture placed at (x, y), in screen
// coordinates, counting only pixels for which keep(colour) holds.
struct Box {
  int x1 = 1 << 20, y1 = 1 << 20, x2 = -(1 << 20), y2 = -(1 << 20);
  bool Empty() const { return x2 < x1; }
};
template <class Keep>
Box DrawnBox(const Image& img, int x, int y, Keep keep) {
  Box b;
  for (int j = 0; j < img.height; ++j)
    for (int i = 0; i < img.width; ++i) {
      const uint8_t c = img.pixels[size_t(j) * img.width + i];
      if (c == 0 || !keep(c)) continue;
      b.x1 = std::min(b.x1, x + i), b.x2 = std::max(b.x2, x + i);
      b.y1 = std::min(b.y1, y + j), b.y2 = std::max(b.y2, y + j);
    }
  return b;
}
bool Any(uint8_t) { return true; }

TEST(ArtGeometry, EveryRatStandsInItsHoleInAllNineHoles) {
  for (int kind = 0; kind < kRatKinds; ++kind) {
    const SpriteSet rats = RatPictures(kind);
    const SpriteSet heads = BeheadingPictures(kind == 2 ? 2 : 0);
    ASSERT_EQ(rats.pictures.size(), 20u);
    ASSERT_EQ(heads.pictures.size(), 10u);
    for (int frame = 0; frame <= 28; ++frame) {
      const SpriteSet& set = frame < 20 ? rats : heads;
      const int k = frame < 20 ? frame : frame - 20;
      if (frame == 19) continue;  // never shown
      for (int hole = 0; hole < kHoles; ++hole) {
        SCOPED_TRACE("kind " + std::to_string(kind) + " picture " + std::to_string(frame) + " hole " +
                     std::to_string(hole));
        const int x = set.offsets[k].x + kRatOrigins[hole].x + 1;
        const int y = set.offsets[k].y + kRatOrigins[hole].y + 1;
        const Box b = DrawnBox(set.pictures[k], x, y, Any);
        const HoleRect& r = kHoleRects[hole];
        ASSERT_FALSE(b.Empty());
        // Its lowest row rests in the front half of the hole.
        EXPECT_GE(b.y2, (r.y1 + r.y2) / 2);
        EXPECT_LE(b.y2, r.y2);
        if (frame <= 21) {
          // Whole rats stay within the hole's width; a flying head may not.
          EXPECT_GE(b.x1, r.x1);
          EXPECT_LE(b.x2, r.x2);
        }
        if (frame >= 4 && frame <= 14) {
          EXPECT_LT(b.y1, r.y1) << "a risen rat stands out of its hole";
        }
      }
    }
  }
}

// A blow lands on the first hole whose rectangle holds the pointer, so a
// living rat (rising and looking, pictures 0-14) keeps out of the other
// holes' rectangles, an ear's tip aside, and lies mostly in its own: then a
// click on a visible rat never strikes an empty hole. The same pictures
// serve all nine holes, so every hole is checked.
TEST(ArtGeometry, AClickOnAVisibleRatStrikesItsOwnHole) {
  constexpr double kMostInAnother = 0.03, kLeastInItsOwn = 0.55;
  for (int kind = 0; kind < kRatKinds; ++kind) {
    const SpriteSet rats = RatPictures(kind);
    for (int frame = 0; frame <= 14; ++frame) {
      const Image& img = rats.pictures[frame];
      for (int hole = 0; hole < kHoles; ++hole) {
        const int x0 = rats.offsets[frame].x + kRatOrigins[hole].x + 1;
        const int y0 = rats.offsets[frame].y + kRatOrigins[hole].y + 1;
        int drawn = 0, own = 0, other = 0;
        for (int j = 0; j < img.height; ++j)
          for (int i = 0; i < img.width; ++i) {
            if (img.pixels[size_t(j) * img.width + i] == 0) continue;
            ++drawn;
            for (int h = 0; h < kHoles; ++h)
              if (kHoleRects[h].Contains(x0 + i, y0 + j)) ++(h == hole ? own : other);
          }
        SCOPED_TRACE("kind " + std::to_string(kind) + " picture " + std::to_string(frame) + " hole " +
                     std::to_string(hole) + ": " + std::to_string(own) + " of " + std::to_string(drawn) +
                     " pixels in its own hole, " + std::to_string(other) + " in another");
        ASSERT_GT(drawn, 0);
        EXPECT_LE(other, kMostInAnother * drawn);
        EXPECT_GE(own, kLeastInItsOwn * drawn);
      }
    }
  }
}

TEST(ArtGeometry, RatsRiseOutOfTheHoleAndFlattenUnderTheHammer) {
  for (int kind = 0; kind < kRatKinds; ++kind) {
    const SpriteSet rats = RatPictures(kind);
    // The rat itself, without the stars that circle a squashed one.
    auto body = [](uint8_t c) { return !pal::kYellow.Holds(c) && c != pal::kWhite; };
    auto box = [&](int k) { return DrawnBox(rats.pictures[k], rats.offsets[k].x, rats.offsets[k].y, body); };
    for (int k = 0; k < 4; ++k) EXPECT_GT(box(k).y1, box(k + 1).y1) << "kind " << kind << " rises in picture " << k + 1;
    for (int k = 15; k < 18; ++k) {
      EXPECT_GE(box(k).y2 - box(k).y1, box(k + 1).y2 - box(k + 1).y1) << "kind " << kind << " picture " << k + 1;
      EXPECT_LT(box(k).y2 - box(k).y1, box(14).y2 - box(14).y1) << "squashed lower than standing";
    }
  }
  // The three kinds differ in their fur.
  auto furOf = [](const SpriteSet& s) { return s.pictures[5].pixels; };
  EXPECT_NE(furOf(RatPictures(0)), furOf(RatPictures(1)));
  EXPECT_NE(furOf(RatPictures(1)), furOf(RatPictures(2)));
}

// The game shows koepfen2's pictures for grey and brown rats alike, so they
// use no fur (nor the brown rat's cream belly): a brown rat under the
// scythe stays brown until its dusty head rolls away.
TEST(ArtGeometry, ThePicturesBothRatSetsShareHaveNoFurColour) {
  const SpriteSet shared = BeheadingPictures(0);
  for (size_t k = 0; k < shared.pictures.size(); ++k)
    for (uint8_t c : shared.pictures[k].pixels)
      for (Ramp fur : {pal::kFurGrey, pal::kFurBrown, pal::kFurBlack, pal::kBone})
        ASSERT_FALSE(fur.Holds(c)) << "picture " << 20 + k << " colour " << int(c);
  // The black rat's own set does show its fur.
  const SpriteSet black = BeheadingPictures(2);
  const std::vector<uint8_t>& first = black.pictures[0].pixels;
  EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](uint8_t c) { return pal::kFurBlack.Holds(c); }));
}

TEST(ArtGeometry, TheHammerLandsOnEveryHole) {
  const std::vector<Image> swing = HammerSwing();
  ASSERT_EQ(swing.size(), 5u);
  auto steel = [](uint8_t c) { return pal::kSteel.Holds(c); };
  for (int hole = 0; hole < kHoles; ++hole) {
    SCOPED_TRACE("hole " + std::to_string(hole));
    const int x = kHammerPositions[hole].x - 160, y = kHammerPositions[hole].y - 100;
    const HoleRect& r = kHoleRects[hole];
    const Box landed = DrawnBox(swing[4], x, y, steel);
    // The face, the lowest steel, lies on the hole; the head's middle over
    // its middle.
    EXPECT_TRUE(r.Contains((landed.x1 + landed.x2) / 2, landed.y2));
    EXPECT_NEAR((landed.x1 + landed.x2) / 2.0, (r.x1 + r.x2) / 2.0, 8.0);
    // Each earlier picture holds the head higher than the next one.
    for (int k = 0; k < 4; ++k)
      EXPECT_LT(DrawnBox(swing[k], x, y, steel).y2, DrawnBox(swing[k + 1], x, y, steel).y2) << k;
  }
}

TEST(ArtGeometry, TheCursorHammerStrikesAtItsHotSpot) {
  const Image cursor = CursorHammer();
  const Box face = DrawnBox(cursor, 0, 0, [](uint8_t c) { return pal::kSteel.Holds(c); });
  EXPECT_NEAR(face.y2, kCursorHotSpot.y, 1);
  // The lowest steel row reaches the hot spot's column.
  bool under = false;
  for (int dx = -3; dx <= 3; ++dx) {
    const uint8_t c = cursor.pixels[size_t(face.y2) * cursor.width + size_t(kCursorHotSpot.x + dx)];
    under = under || pal::kSteel.Holds(c);
  }
  EXPECT_TRUE(under);
  EXPECT_FALSE(HammerPortrait().pixels.empty());
}

TEST(ArtGeometry, TheScythesBladeCrossesEachRowInItsPicture) {
  const std::vector<Image> scythe = ScytheMan();
  ASSERT_EQ(scythe.size(), 10u);
  auto crosses = [&](int picture, int hole) {
    const Image& img = scythe[picture];
    const HoleRect& r = kHoleRects[hole];
    for (int y = r.y1; y <= r.y2; ++y)
      for (int x = r.x1; x <= r.x2; ++x) {
        const uint8_t c = img.pixels[size_t(y) * img.width + x];
        if (pal::kSteel.Holds(c) || c == pal::kWhite) return true;
      }
    return false;
  };
  // The picture in which each hole's rat dies: the back row first.
  const int rowPicture[kHoles] = {5, 6, 6, 7, 7, 7, 7, 8, 8};
  for (int picture = 0; picture <= 8; ++picture)
    for (int hole = 0; hole < kHoles; ++hole) {
      if (picture == rowPicture[hole]) {
        EXPECT_TRUE(crosses(picture, hole)) << "picture " << picture << " hole " << hole;
      } else if (picture < rowPicture[hole]) {
        EXPECT_FALSE(crosses(picture, hole)) << "picture " << picture << " reaches hole " << hole << " early";
      }
    }
}

TEST(ArtGeometry, SmallPicturesFitTheirPlaces) {
  const Image icon = ChargeIcon();
  EXPECT_LE(kChargeIcon.y + icon.height, kChargeText.y) << "the icon stays above its count";
  EXPECT_LE(kChargeIcon.x + icon.width, kScreenWidth);
  const std::vector<Image> digits = Digits();
  ASSERT_EQ(digits.size(), 11u);
  int width = 0;
  for (const Image& d : digits) {
    EXPECT_LE(kHitCounter.y + d.height, kScreenHeight);
    EXPECT_TRUE(std::any_of(d.pixels.begin(), d.pixels.end(), [](uint8_t c) { return c != 0; }));
    width = std::max<int>(width, d.width);
  }
  EXPECT_LE(kHitCounter.x + 4 * width, 120) << "a minus and three digits stay in the corner";
  const std::vector<Image> blood = BloodMarks();
  ASSERT_EQ(blood.size(), 6u);
  for (size_t k = 1; k < blood.size(); ++k) {
    auto count = [](const Image& i) { return std::count_if(i.pixels.begin(), i.pixels.end(), [](uint8_t c) { return c; }); };
    EXPECT_GT(count(blood[k]), count(blood[k - 1])) << "level " << k + 1 << " shows more blood";
  }
}

// The share of neighbouring pixel pairs that differ, for pairs (x, x + 1)
// of the given column (255 pairs with column 0 across the seam).
double ColumnChange(const Image& t, int x) {
  int changed = 0;
  for (int y = 0; y < 256; ++y) changed += t.pixels[size_t(y) * 256 + x] != t.pixels[size_t(y) * 256 + (x + 1) % 256];
  return changed / 256.0;
}
double RowChange(const Image& t, int y) {
  int changed = 0;
  for (int x = 0; x < 256; ++x) changed += t.pixels[size_t(y) * 256 + x] != t.pixels[size_t((y + 1) % 256) * 256 + x];
  return changed / 256.0;
}

TEST(ArtGeometry, TheMenuTileIsSeamlessAndLoops) {
  const std::vector<Image> tiles = OptionTiles();
  ASSERT_EQ(tiles.size(), 30u);
  for (size_t k = 0; k < tiles.size(); k += 7) {
    double columns = 0, rows = 0;
    for (int i = 0; i < 255; ++i) columns += ColumnChange(tiles[k], i), rows += RowChange(tiles[k], i);
    EXPECT_LE(ColumnChange(tiles[k], 255), 2 * columns / 255 + 0.05) << "picture " << k;
    EXPECT_LE(RowChange(tiles[k], 255), 2 * rows / 255 + 0.05) << "picture " << k;
  }
  auto change = [&](const Image& a, const Image& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return double(n) / double(a.pixels.size());
  };
  double largestStep = 0;
  for (size_t k = 0; k + 1 < tiles.size(); ++k) largestStep = std::max(largestStep, change(tiles[k], tiles[k + 1]));
  EXPECT_GT(largestStep, 0.0) << "the tile is animated";
  EXPECT_LE(change(tiles[29], tiles[0]), largestStep * 1.2) << "no jump from picture 29 to 0";
}

TEST(ArtGeometry, TheFieldsHolesLieAtTheHoleRectangles) {
  const std::vector<Image> fields = FieldBackgrounds();
  ASSERT_EQ(fields.size(), 4u);
  for (int hole = 0; hole < kHoles; ++hole) {
    const HoleRect& r = kHoleRects[hole];
    const Image& f = fields[0];
    auto at = [&](int x, int y) { return f.pixels[size_t(y) * 320 + x]; };
    const int cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2 + 2;
    EXPECT_TRUE(pal::kEarth.Holds(at(cx, cy)) && at(cx, cy) <= pal::kEarth.Step(1)) << "dark opening " << hole;
    for (auto [x, y] : {std::pair{r.x1 + 2, cy}, {r.x2 - 2, cy}, {cx, r.y1 + 1}, {cx, r.y2 - 1}})
      EXPECT_TRUE(pal::kEarth.Holds(at(x, y))) << "earth rim of hole " << hole << " at " << x << "," << y;
    for (const std::pair<int, int>& beside : {std::pair{r.x1 - 5, cy}, {r.x2 + 5, cy}}) {
      const int x = beside.first, y = beside.second;
      const bool inOtherHole = std::any_of(kHoleRects.begin(), kHoleRects.end(), [&](const HoleRect& o) {
        return x >= o.x1 - 5 && x <= o.x2 + 5 && y >= o.y1 - 3 && y <= o.y2 + 3 && &o != &r;
      });
      if (!inOtherHole) {
        EXPECT_FALSE(pal::kEarth.Holds(at(x, y))) << "grass beside hole " << hole << " at " << x << "," << y;
      }
    }
  }
  // The animation changes something, and the time bar's slot is the same
  // quiet colour in every picture.
  EXPECT_NE(fields[0].pixels, fields[1].pixels);
  for (const Image& f : fields)
    for (int x = 2; x <= 318; ++x) EXPECT_EQ(f.pixels[size_t(7) * 320 + x], f.pixels[7 * 320 + 160]);
}

class PaletteTest : public graphics::test::GraphicsTest {
 protected:
  void SetUp() override { gfx.paletteArray = GamePalette(); }
  int Component(int entry, int k) const { return gfx.paletteArray[3 * entry + k]; }
};

TEST_F(PaletteTest, TheFixedEntriesAreWhereTheGameLooksForThem) {
  const uint8_t white = gfx.FindNearestColor(64, 64, 64);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Component(white, k), 63);
  // 200 stands out from every earth and grass colour; 75 is dark; 225 is
  // light, far from its shadow and from every colour of the menu tile.
  auto distance = [&](int a, int b) {
    int d = 0;
    for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(Component(a, k) - Component(b, k)));
    return d;
  };
  for (Ramp r : {pal::kEarth, pal::kGrass})
    for (int i = r.first; i <= r.Lightest(); ++i) EXPECT_GE(distance(200, i), 16) << i;
  for (int k = 0; k < 3; ++k) EXPECT_LE(Component(75, k), 12);
  EXPECT_GE(Component(225, 0) + Component(225, 1) + Component(225, 2), 140);
  for (const Image& t : OptionTiles())
    for (uint8_t c : t.pixels) ASSERT_GE(distance(225, c), 8) << "tile colour " << int(c);
  // 31, the editor's interface colour, is light, so its buttons and
  // prompts stand out on a game picture's dark parts, and it is no pure
  // white (the game's text colour is the first of those).
  EXPECT_GE(Component(31, 0) + Component(31, 1) + Component(31, 2), 150);
  for (int k = 0; k < 3; ++k) EXPECT_GE(Component(31, k), 40) << k;
  EXPECT_LT(white, 31);
  for (Ramp r : {pal::kEarth, pal::kFurBlack, pal::kCloak})
    EXPECT_GE(distance(31, r.Darkest()), 40);
  // Colour 0 shows nowhere in the backgrounds (the field is drawn opaque).
  for (const Image& f : FieldBackgrounds())
    EXPECT_EQ(std::count(f.pixels.begin(), f.pixels.end(), 0), 0);
}

TEST_F(PaletteTest, TheRedTintFindsACloseRedForEveryColour) {
  gfx.BuildShadeTable(100, 12, 12);
  for (int p = 1; p < 256; ++p) {
    const int want[3] = {Component(p, 0), Component(p, 1) * 12 / 100, Component(p, 2) * 12 / 100};
    const int got = gfx.shadeTable[p];
    for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(Component(got, k) - want[k]), 2) << "colour " << p;
  }
  // Along every ramp the tint grows brighter with the ramp, never darker.
  for (Ramp r : {pal::kGrass, pal::kEarth, pal::kSky, pal::kFurGrey, pal::kSteel, pal::kBone})
    for (int i = r.first; i < r.Lightest(); ++i)
      EXPECT_LE(Component(gfx.shadeTable[i], 0), Component(gfx.shadeTable[i + 1], 0)) << i;
}

TEST(ArtFonts, BothFontsCoverEveryCharacterTheGameShows) {
  const graphics::fnt::Font title = TitleFont(), text = TextFont();
  EXPECT_LE(title.width, 15);
  auto drawn = [](const graphics::fnt::Font& f, unsigned char c) {
    for (int j = 0; j < f.height; ++j)
      if (f.rows[size_t(c) * f.height + j] != 0) return true;
    return false;
  };
  const std::string titles[] = {"START", "GESCHWINDIGKEIT", "ANZAHL RATTEN", "MIN.PLATTHAUEN", "SOUNDEFFEKTE",
                                "BEENDEN", "PAUSE", "GEWONNEN!", "VERLOREN!", "0123456789%:-,?\x8E\x99\x9A"};
  for (const std::string& s : titles)
    for (unsigned char c : s)
      if (c != ' ') {
        EXPECT_TRUE(drawn(title, c)) << "title font lacks " << int(c);
      }
  std::string shown = "\x8E\x99\x9A\x84\x94\x81\xE1";
  for (int c = 33; c < 127; ++c) shown += char(c);
  for (unsigned char c : shown) EXPECT_TRUE(drawn(text, c)) << "text font lacks " << int(c);
  // The menu's six words fit the screen, with the selected one at 110 %.
  EXPECT_LE(6 * (title.height + 2 + 7), 200);
  EXPECT_LE((15 * title.width + 2) * 110 / 100, 320);
  // The result screen's longest line fits, and its two hint lines 8 rows
  // apart do not overlap.
  EXPECT_LE(int(std::string("VERSUCH DOCH MAL, 90% DER RATTEN ZU").size()) * text.width, 320);
  EXPECT_LE(text.height, 8);
}

}  // namespace
}  // namespace knuffix::mkdata::art
