/*
 * Fills the playfield, the background counters and the weapons with leftover values, calls
 * InitGameState and checks that each of them is back at its starting value. Two more calls then
 * compare the generator's state at an unchanged and at a later board time. The fixture's
 * constructor has already set up the board and the modules.
 */
#include "play_fixture.h"

namespace knuffix::play::test {
namespace {

using GameStateTest = PlayTest;

// The state before the first menu, from whatever was there; the generator
// follows the board's clock, so the same moment gives the same rats.
TEST_F(GameStateTest, InitGameStateStartsFromTheClock) {
  for (auto& rat : field.rats) rat = RatSlot{1, 7, 2, RatState::Looking, 2};
  field.bloodLevel.fill(4);
  field.ratsHit = -3;
  field.ratsTotal = 9;
  field.percentHit = 12;
  field.cheatBuffer = "QU";
  game.bgFrame = 3;
  game.bgTick = 2;
  game.gameLength = 5;
  weapons.hammerActive = true;
  weapons.hammerFrame = 3;
  weapons.hammerStep = -1;
  weapons.scytheActive = true;
  weapons.scytheFrame = 6;
  weapons.scytheTick = 1;
  weapons.scytheCharges = -1;
  // A value to recognise: fadePalette must come out equal to it.
  graphics.paletteArray.fill(33);

  play.InitGameState();

  EXPECT_EQ(field.rats, decltype(field.rats){});
  EXPECT_EQ(field.bloodLevel, decltype(field.bloodLevel){});
  EXPECT_EQ(field.holeRects[8].y2, 184);
  EXPECT_EQ(field.ratsHit, 0);
  EXPECT_EQ(field.ratsTotal, 0);
  EXPECT_EQ(field.percentHit, 0);
  EXPECT_TRUE(field.cheatBuffer.empty());
  EXPECT_EQ(game.bgFrame, 0);
  EXPECT_EQ(game.bgTick, 0);
  EXPECT_EQ(game.gameLength, 900);
  EXPECT_FALSE(weapons.hammerActive);
  EXPECT_EQ(weapons.hammerFrame, 0);
  EXPECT_EQ(weapons.hammerStep, 1);
  EXPECT_FALSE(weapons.scytheActive);
  EXPECT_EQ(weapons.scytheFrame, 0);
  EXPECT_EQ(weapons.scytheTick, 0);
  EXPECT_EQ(weapons.scytheCharges, 0);
  EXPECT_EQ(background.fadePalette, graphics.paletteArray);
  // The tables start at -360 degrees, so the index is the angle plus 360: entry 450 holds sin 90 =
  // 1 and entry 420 holds cos 60 = 0.5, both scaled by 512.
  EXPECT_EQ(background.sineTable[360 + 90], 512);
  EXPECT_EQ(background.cosineTable[360 + 60], 256);

  const uint32_t seed = random.State();
  play.InitGameState();
  EXPECT_EQ(random.State(), seed);  // the same moment
  board->Service(1'000'000);
  play.InitGameState();
  EXPECT_NE(random.State(), seed);  // a later one
}

}  // namespace
}  // namespace knuffix::play::test
