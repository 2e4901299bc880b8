#include "play_fixture.h"

namespace knuffix::play::test {
namespace {

class WeaponsTest : public PlayTest {
 public:
  // Hammer pictures big enough to cover (hammerPositions + 5) wherever
  // they are placed; the cursor hammer covers the mouse point.
  WeaponsTest() {
    for (uint16_t i = 0; i < 5; ++i) resources.hammerPictures[i] = Solid(170, 110, uint8_t(100 + i));
    for (uint16_t i = 0; i < 10; ++i) resources.scythePictures[i] = Solid(1, 1, uint8_t(120 + i));
    resources.cursorPicture = Solid(40, 45, kCursor);
  }
  static constexpr uint8_t kCursor = 99;

  // One frame of the weapons on a cleared frame buffer; the hammer picture
  // (0-4) it showed over the struck hole, or -1.
  int Frame() {
    graphics.ClearFrame(0);
    weapons.HandlePlayerInput();
    if (weapons.hammerHole < 0) return -1;
    const FieldPoint at = field.hammerPositions[size_t(weapons.hammerHole)];
    uint8_t p = Pixel(at.x + 5, at.y + 5);
    return p >= 100 && p < 105 ? p - 100 : -1;
  }
};

// A swing over a hole shows 0 1 2 3 4 3 2 1, one picture a frame, and
// decides the blow in its fourth frame; holding the button swings again.
TEST_F(WeaponsTest, SwingShowsItsPicturesAndLandsInTheFourthFrame) {
  field.rats[4] = RatSlot{0, 6, 1, RatState::Looking, 0};
  MoveMouse(150, 140);  // hole 4
  Button(kLeft, true);
  std::vector<int> shown;
  int landedIn = 0;
  for (int f = 1; f <= 9; ++f) {
    shown.push_back(Frame());
    if (landedIn == 0 && field.rats[4].state == RatState::Squashed) landedIn = f;
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 3, 2, 1, 0}));
  EXPECT_EQ(landedIn, 4);
  EXPECT_EQ(field.rats[4], (RatSlot{0, 15, 1, RatState::Squashed, 0}));
  EXPECT_EQ(field.ratsHit, 1);
  EXPECT_EQ(field.hitsThisSecond, 1);
  EXPECT_EQ(field.bloodLevel[4], 1);
}

// What a blow does to each state of the slot.
TEST_F(WeaponsTest, BlowHitsLivingAndBeheadedRatsAndMissesTheRest) {
  struct Case {
    RatState state;
    bool hit;
  };
  for (Case c : {Case{RatState::Empty, false}, Case{RatState::Rising, true}, Case{RatState::Looking, true},
                 Case{RatState::Sinking, true}, Case{RatState::Squashed, false}, Case{RatState::Beheaded, true}}) {
    field.EmptyRatSlots();
    field.rats[0] = RatSlot{1, 22, 0, c.state, 2};
    field.ratsHit = 0;
    field.hitsThisSecond = 0;
    field.bloodLevel.fill(0);
    weapons.ResetHammer();
    FreeChannels();
    MoveMouse(142, 99);  // hole 0's top-left corner
    Button(kLeft, true);
    for (int f = 0; f < 4; ++f) Frame();
    Button(kLeft, false);
    EXPECT_EQ(field.ratsHit, c.hit ? 1 : -1) << int(c.state);
    EXPECT_EQ(field.hitsThisSecond, c.hit ? 1 : 0);
    EXPECT_EQ(field.bloodLevel[0], c.hit ? 1 : 0);
    EXPECT_EQ(weapons.hammerStep, -1);
    std::vector<int> playing = Playing();
    if (c.hit) {
      EXPECT_EQ(field.rats[0].state, RatState::Squashed);
      ASSERT_EQ(playing.size(), 2u);
      EXPECT_LE(playing[0], shell::kAua1 + 11);  // a pain cry, then the knock
      EXPECT_EQ(sound.channels[0].priority, 10);
      EXPECT_EQ(playing[1], shell::kBok);
    } else {
      EXPECT_EQ(playing, std::vector<int>{shell::kBok});
    }
  }
}

TEST_F(WeaponsTest, MissesMakeTheCountNegativeAndClicksBesideHolesDoNothing) {
  Button(kLeft, true);
  MoveMouse(5, 5);  // beside every hole
  for (int f = 0; f < 8; ++f) {
    EXPECT_EQ(Frame(), -1);
    EXPECT_EQ(Pixel(5, 5), kCursor);
  }
  EXPECT_EQ(field.ratsHit, 0);
  MoveMouse(200, 160);  // hole 7, empty
  for (int f = 0; f < 16; ++f) Frame();
  EXPECT_EQ(field.ratsHit, -2);
}

// The right button with charges starts the scythe and leaves the left
// button alone in that frame; without charges the left one is evaluated.
TEST_F(WeaponsTest, ScytheUsesChargesAndLeavesTheHammerAlone) {
  MoveMouse(150, 140);
  Button(kLeft, true);
  Button(kRight, true);
  weapons.scytheCharges = 0;
  Frame();
  EXPECT_FALSE(weapons.scytheActive);
  EXPECT_TRUE(weapons.hammerActive);

  weapons.ResetHammer();
  weapons.scytheCharges = 2;
  Frame();
  EXPECT_TRUE(weapons.scytheActive);
  EXPECT_FALSE(weapons.hammerActive);
  EXPECT_EQ(weapons.scytheCharges, 1);
  EXPECT_EQ(Pixel(0, 0), 120);
  EXPECT_NE(Pixel(150, 140), kCursor);  // no cursor hammer while the scythe runs

  weapons.ResetScythe();
  weapons.scytheCharges = Weapons::kUnlimitedCharges;
  Frame();
  EXPECT_TRUE(weapons.scytheActive);
  EXPECT_EQ(weapons.scytheCharges, Weapons::kUnlimitedCharges);
}

// The sweep: pictures 0-8 two frames each, rows killed as 5, 6, 7, 8 come up.
TEST_F(WeaponsTest, ScytheSweepsTheRowsFromBackToFront) {
  for (auto& rat : field.rats) rat = RatSlot{0, 6, 3, RatState::Looking, 0};
  weapons.scytheCharges = 1;
  MoveMouse(5, 5);
  Button(kRight, true);
  std::vector<int> pictures;
  std::vector<std::vector<int>> killedAt;  // frame index -> holes newly beheaded
  for (int f = 0; f < 19; ++f) {
    auto before = field.rats;
    Frame();
    pictures.push_back(Pixel(0, 0) >= 120 ? Pixel(0, 0) - 120 : -1);
    std::vector<int> killed;
    for (int h = 0; h < 9; ++h)
      if (before[size_t(h)].state != RatState::Beheaded && field.rats[size_t(h)].state == RatState::Beheaded)
        killed.push_back(h);
    killedAt.push_back(killed);
    if (f == 0) Button(kRight, false);
  }
  EXPECT_EQ(pictures, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, -1}));
  EXPECT_EQ(killedAt[9], std::vector<int>{0});
  EXPECT_EQ(killedAt[11], (std::vector<int>{1, 2}));
  EXPECT_EQ(killedAt[13], (std::vector<int>{3, 4, 5, 6}));
  EXPECT_EQ(killedAt[15], (std::vector<int>{7, 8}));
  EXPECT_EQ(field.ratsHit, 9);
  EXPECT_EQ(field.hitsThisSecond, 0);
  EXPECT_FALSE(weapons.scytheActive);
  EXPECT_EQ(weapons.scytheCharges, 0);
}

}  // namespace
}  // namespace knuffix::play::test
