#include "play_fixture.h"

namespace knuffix::play::test {
namespace {

class GameLoopTest : public PlayTest {
 public:
  static constexpr uint8_t kField = 3;   // the background's colour
  static constexpr uint8_t kTinted = 7;  // what the red tint makes of every colour

  GameLoopTest() {
    board->SetLimit(uint64_t(600) * 1'000'000'000);  // a wait that never ends fails the test
    timer.InitTimer();
    timer.StartTimer();
    for (auto& bg : resources.bgPictures) bg = Solid(320, 200, kField);
    graphics.shadeTable.fill(kTinted);
    settings.frameTicks = 36;
  }
  ~GameLoopTest() override { timer.StopTimer(); }

  // Runs the frames of one game until it stops; returns how many ran.
  int PlayFrames(int limit = 2000) {
    int frames = 0;
    do {
      game.RunFrame();
      ++frames;
    } while (game.Running() && frames < limit);
    return frames;
  }
};

// The first frame shows 899 of 900 frames left: 999 thousandths, a bar
// from x = 2 to 318; from frame 900 on the bar is one pixel wide.
TEST_F(GameLoopTest, TimeBarWidthInTheFirstAndTheLastFrames) {
  game.StartGame();
  game.RunFrame();
  EXPECT_EQ(game.timeLeft, 899);
  EXPECT_EQ(game.timeFraction, 999);
  EXPECT_EQ(Pixel(2, 2), kTinted);
  EXPECT_EQ(Pixel(318, 12), kTinted);
  EXPECT_EQ(Pixel(319, 5), kField);
  EXPECT_EQ(Pixel(1, 5), kField);
  EXPECT_EQ(Pixel(100, 13), kField);

  for (int f = 2; f <= 900; ++f) game.RunFrame();
  EXPECT_EQ(game.timeLeft, 0);
  EXPECT_EQ(game.timeFraction, 0);
  EXPECT_EQ(Pixel(2, 7), kTinted);
  EXPECT_EQ(Pixel(3, 7), kField);
}

// 900 frames of play, then the frame that notices the end, then 90 more:
// the loop stops after frame 991, and no rat appears after frame 901.
TEST_F(GameLoopTest, AGameLasts991FramesAndSpawnsOnlyWhileTheTimeRuns) {
  settings.spawnChance = 199;
  game.StartGame();
  int32_t totalAt901 = 0;
  int frames = 0;
  do {
    game.RunFrame();
    ++frames;
    if (frames == 901) {
      EXPECT_TRUE(game.timeOver);
      totalAt901 = field.ratsTotal;
    }
    if (frames == 900) {
      EXPECT_FALSE(game.timeOver);
    }
  } while (game.Running() && frames < 2000);
  EXPECT_EQ(frames, 991);
  EXPECT_TRUE(game.gameOver);
  EXPECT_GT(totalAt901, 10);
  EXPECT_EQ(field.ratsTotal, totalAt901);
}

TEST_F(GameLoopTest, EscEndsTheGameWithoutAResultScreen) {
  game.StartGame();
  game.RunFrame();
  PressKey(27, 0x01);
  game.RunFrame();
  EXPECT_FALSE(game.Running());
  uint64_t before = board->Now();
  game.EndGame();  // would wait for a click or a key if it showed a screen
  EXPECT_EQ(board->Now(), before);
  EXPECT_EQ(Pixel(160, 100), kField);  // no red tint over the field
}

TEST_F(GameLoopTest, HitCounterDrawsTheMinusSignBeforeTheDigits) {
  for (uint16_t d = 0; d < 10; ++d) resources.digitPictures[d] = Solid(uint16_t(2 + d), 4, uint8_t(50 + d));
  resources.digitPictures[10] = Solid(3, 4, 70);
  struct Case {
    int32_t ratsHit;
    std::vector<uint8_t> row;  // the colours of row 175 from x = 5 on
  };
  std::vector<Case> cases = {
      {-12, {70, 70, 70, 51, 51, 51, 52, 52, 52, 52, 0}},
      {0, {50, 50, 0}},
      {31, {53, 53, 53, 53, 53, 51, 51, 51, 0}},
  };
  for (const Case& c : cases) {
    graphics.ClearFrame(0);
    field.ratsHit = c.ratsHit;
    game.DrawHitCounter();
    std::vector<uint8_t> row;
    for (size_t i = 0; i < c.row.size(); ++i) row.push_back(Pixel(5 + int(i), 175));
    EXPECT_EQ(row, c.row) << c.ratsHit;
    EXPECT_EQ(Pixel(4, 175), 0);
  }
}

// The code's letters in order, any case, give unlimited scythe uses; a
// wrong letter empties the buffer; space and extended keys do neither.
TEST_F(GameLoopTest, TheFiveLetterCode) {
  struct Key {
    uint8_t character, scan;
  };
  struct Case {
    std::vector<Key> keys;
    bool unlimited;
    std::string bufferAfter;
  };
  auto letters = [](std::string s) {
    std::vector<Key> keys;
    for (char c : s) keys.push_back({uint8_t(c), 0x10});
    return keys;
  };
  std::vector<Case> cases = {
      {letters("qumzt"), true, ""},
      {letters("QuMzT"), true, ""},
      {letters("QUMAZT"), false, ""},
      {letters("QQUMZT"), false, ""},
      {letters("QUM"), false, "QUM"},
      {{{'Q', 0x10}, {'U', 0x16}, {0, 0x48}, {'M', 0x32}, {' ', 0x39}, {'Z', 0x2C}, {'T', 0x14}}, true, ""},
  };
  for (const Case& c : cases) {
    game.StartGame();
    field.cheatBuffer.clear();
    for (Key k : c.keys) {
      PressKey(k.character, k.scan);
      if (k.character == ' ') PressKey('x', 0x2D);  // closes the pause screen
      game.ReadKeyboard();
    }
    EXPECT_EQ(weapons.scytheCharges == Weapons::kUnlimitedCharges, c.unlimited) << c.keys.size();
    EXPECT_EQ(field.cheatBuffer, c.bufferAfter);
  }
}

// Three hammer kills within one window give one charge and the laugh; the
// next game starts with none again.
TEST_F(GameLoopTest, TheOneSecondWindowGivesOneChargeForThreeKills) {
  struct Case {
    int32_t hits, chargesBefore, chargesAfter;
    bool laugh;
  };
  for (Case c : {Case{2, 0, 0, false}, Case{3, 0, 1, true}, Case{6, 1, 2, true},
                 Case{3, Weapons::kUnlimitedCharges, Weapons::kUnlimitedCharges, true}}) {
    game.StartGame();
    FreeChannels();
    weapons.scytheCharges = c.chargesBefore;
    field.hitsThisSecond = c.hits;
    game.secondTicks = GameLoop::kSecondTicks - 10;  // this frame closes the window
    game.RunFrame();
    EXPECT_EQ(weapons.scytheCharges, c.chargesAfter) << c.hits;
    EXPECT_EQ(game.secondTicks, 0);
    EXPECT_EQ(field.hitsThisSecond, 0);
    std::vector<int> playing = Playing();
    EXPECT_EQ(std::count(playing.begin(), playing.end(), shell::kLache3), c.laugh ? 1 : 0);
  }
  game.StartGame();
  EXPECT_EQ(weapons.scytheCharges, 0);
}

}  // namespace
}  // namespace knuffix::play::test
