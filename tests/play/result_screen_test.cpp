#include <map>

#include "movie/vd2_format.h"
#include "play_fixture.h"
#include "platform/dos/cp437.h"

namespace knuffix::play::test {
namespace {

using platform::operator""_cp;

TEST(ResultRemark, ChosenByKindAndNumbers) {
  struct Case {
    ResultKind kind;
    int32_t percent, minPercent;
    std::string remark;
  };
  std::vector<Case> cases = {
      {ResultKind::Pause, 0, 75, "MEIN GOTT, BIST DU SCHLECHT!"_cp},
      {ResultKind::Pause, -20, 75, "MEIN GOTT, BIST DU SCHLECHT!"_cp},
      {ResultKind::Pause, 75, 75, "VOLLER EHRE!"_cp},
      {ResultKind::Pause, 74, 75, "ÜBUNG MACHT DEN MEISTER, NICHT WAHR?"_cp},
      {ResultKind::Lost, 70, 75, "SCHADE, WAS? DAS WAR KNAPP!"_cp},
      {ResultKind::Lost, 69, 75, "ÜBEN! ÜBEN! ÜBEN!"_cp},
      {ResultKind::Lost, 10, 50, "GIB LOOSERN KEINE CHANCE!"_cp},
      {ResultKind::Lost, 0, 50, "HOLY SHIT! DAS IST ÜBEL!"_cp},
      {ResultKind::Lost, -5, 50, "HOLY SHIT! DAS IST ÜBEL!"_cp},
      {ResultKind::Lost, 0, 5, "SCHADE, WAS? DAS WAR KNAPP!"_cp},  // close comes first
      {ResultKind::Won, 95, 90, "MANN, BIST DU EIN HELD!"_cp},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResultScreen::Remark(c.kind, c.percent, c.minPercent), c.remark)
        << int(c.kind) << " " << c.percent << " " << c.minPercent;
}

class ResultScreenTest : public PlayTest {
 public:
  static constexpr uint8_t kText = 15;
  explicit ResultScreenTest(const std::string& cDrive = {}) : PlayTest(cDrive) {
    board->SetLimit(uint64_t(600) * 1'000'000'000);
    timer.InitTimer();
    timer.StartTimer();
    field.textColour = kText;
    resources.titleFont = graphics::Graphics::kBuiltinFontSlot;
    resources.textFont = graphics::Graphics::kBuiltinFontSlot;
    for (size_t i = 0; i < graphics.paletteArray.size(); ++i) graphics.paletteArray[i] = uint8_t(i % 64);
  }
  ~ResultScreenTest() override { timer.StopTimer(); }

  // Calls `action` after `ms` of virtual time from now.
  void After(int ms, std::function<void()> action) {
    board->sched.At(board->Now() + uint64_t(ms) * 1'000'000, std::move(action));
  }
  bool TextInRows(int y1, int y2) const {
    for (int y = y1; y <= y2; ++y)
      for (int x = 0; x < 320; ++x)
        if (Pixel(x, y) == kText) return true;
    return false;
  }
};

// The picture is tinted, the numbers written; the pause screen closes on a
// key at once.
TEST_F(ResultScreenTest, PauseTintsThePictureAndClosesOnAKey) {
  graphics.ClearFrame(40);
  graphics.shadeTable.fill(0);
  graphics.shadeTable[40] = 41;
  field.ratsTotal = 8;
  field.ratsHit = -3;
  PressKey('a', 0x1E);
  resultScreen.ShowResultScreen(ResultKind::Pause);
  EXPECT_EQ(field.percentHit, -37);  // toward zero
  EXPECT_EQ(resultScreen.resultKey, 'a');
  EXPECT_EQ(Pixel(0, 0), 41);
  EXPECT_EQ(Pixel(319, 199), 41);
  EXPECT_TRUE(TextInRows(25, 32));   // the title
  EXPECT_TRUE(TextInRows(70, 115));  // the numbers
  EXPECT_TRUE(TextInRows(145, 152)); // the remark
  EXPECT_FALSE(TextInRows(180, 199));
}

// A button held when the screen appears keeps it open: the screen sees
// the press, and only the release closes it.
TEST_F(ResultScreenTest, AHeldButtonClosesTheScreenOnItsRelease) {
  Button(kLeft, true);
  After(100, [&] { Button(kLeft, false); });
  uint64_t start = board->Now();
  resultScreen.ShowResultScreen(ResultKind::Pause);
  EXPECT_GE(board->Now() - start, uint64_t(100) * 1'000'000);
  EXPECT_LT(board->Now() - start, uint64_t(105) * 1'000'000);
}

// The end screens ignore the keys of the game's last moments (400 ticks).
TEST_F(ResultScreenTest, EndScreensSwallowKeysForAMoment) {
  field.ratsTotal = 10;
  field.ratsHit = 3;
  settings.minPercent = 50;
  PressKey('q', 0x10);
  After(100, [&] { PressKey(0, 0x48); });   // an extended key, still swallowed
  After(400, [&] { PressKey(' ', 0x39); }); // after the guard: closes the screen
  uint64_t start = board->Now();
  resultScreen.ShowResultScreen(ResultKind::Lost);
  EXPECT_GE(board->Now() - start, uint64_t(400) * 1'000'000);
  EXPECT_EQ(resultScreen.resultKey, ' ');
  EXPECT_EQ(field.percentHit, 30);
}

// Won with 89 %: the hint, no outro; with exactly 90 %: no hint, the outro
// with its sounds, and the palette back as it was.
TEST_F(ResultScreenTest, NinetyPercentEarnTheOutro) {
  const auto palette = graphics.paletteArray;
  for (int32_t hit : {89, 90}) {
    field.ratsTotal = 100;
    field.ratsHit = hit;
    graphics.ClearFrame(0);
    PressKey(' ', 0x39);
    After(300, [&] { PressKey(13, 0x1C); });
    resultScreen.ShowResultScreen(ResultKind::Won);
    EXPECT_EQ(TextInRows(180, 196), hit < 90) << hit;
    EXPECT_EQ(graphics.paletteArray, palette);
    if (hit == 90) {
      EXPECT_EQ(background.fadePalette, palette);
      EXPECT_TRUE(Playing().empty());  // the looped laugh is stopped at the end
      EXPECT_EQ(Pixel(160, 100), 0);  // the screen is left black
    }
  }
}

}  // namespace
}  // namespace knuffix::play::test

namespace knuffix::play::test {
namespace {

struct OutroFolder {
  knuffix::testing::TempDir dir;
};

// The outro on a movie of 70 small frames: the laugh loops from the start,
// the knock and the first cry come with frame 35, the scythe with 50, the
// second cry with 57, at 100 ticks a frame.
class OutroTest : public OutroFolder, public ResultScreenTest {
 public:
  OutroTest() : ResultScreenTest(dir.str()) {
    std::vector<std::vector<uint8_t>> pictures;
    for (int f = 0; f < 70; ++f) pictures.push_back(std::vector<uint8_t>(8, uint8_t(f)));
    movie::vd2::Palette palette{};
    auto file = movie::vd2::EncodeMovie(4, 2, palette, pictures);
    EXPECT_TRUE(file.has_value());
    dir.Write("MOVIE/outro.vd2", std::string(file->begin(), file->end()));
    field.ratsTotal = 20;
    field.ratsHit = 19;
  }

  // Samples every millisecond which sample each channel holds; the time
  // each sample first appears, in ticks of the fast timer since `start`.
  void Watch() {
    board->sched.At(board->Now() + 1'000'000, [this] {
      if (stop) return;
      for (int c = 0; c < 4; ++c) {
        int s = ChannelSample(c);
        if (s >= 0 && !firstSeen.count(s)) firstSeen[s] = board->Now();
      }
      Watch();
    });
  }
  double TicksBetween(int first, int second) const {
    return double(firstSeen.at(second) - firstSeen.at(first)) * 1821.65 / 1e9;
  }

  std::map<int, uint64_t> firstSeen;
  bool stop = false;
};

TEST_F(OutroTest, SoundsComeWithFrames35And50And57) {
  FreeChannels();
  PressKey(' ', 0x39);  // closes the screen after the guard
  After(300, [&] { PressKey(' ', 0x39); });
  Watch();
  resultScreen.ShowResultScreen(ResultKind::Won);
  stop = true;
  ASSERT_TRUE(firstSeen.count(shell::kLache3));
  for (auto [sample, frame] : {std::pair<int, int>{shell::kBok, 35}, {shell::kAua1 + 1, 35},
                               {shell::kSenseman, 50}, {shell::kAua1 + 5, 57}}) {
    ASSERT_TRUE(firstSeen.count(sample)) << sample;
    EXPECT_NEAR(TicksBetween(shell::kLache3, sample), frame * 100.0, 5.0) << sample;
  }
  EXPECT_TRUE(Playing().empty());
  EXPECT_EQ(Pixel(160, 100), 0);
}

// Esc on the screen: the fade and the black pause still come, no frame.
TEST_F(OutroTest, EscOnTheScreenSkipsTheMovieFrames) {
  FreeChannels();
  After(300, [&] { PressKey(27, 0x01); });
  Watch();
  uint64_t start = board->Now();
  resultScreen.ShowResultScreen(ResultKind::Won);
  stop = true;
  EXPECT_GE(double(board->Now() - start) * 1821.65 / 1e9, 300 * 1.82165 + 1000);
  EXPECT_FALSE(firstSeen.count(shell::kBok));
  EXPECT_FALSE(movie.fileOpen);
  EXPECT_EQ(graphics.paletteArray[5], 5);  // the palette back after the fade
}

// The key that skips the movie is one read on this screen: an Esc that
// closed an earlier pause screen does not cut the outro of a won game.
TEST_F(OutroTest, AnEscOnAnEarlierScreenDoesNotSkipTheMovie) {
  FreeChannels();
  PressKey(27, 0x01);
  resultScreen.ShowResultScreen(ResultKind::Pause);
  After(500, [&] { Button(kLeft, true); });
  After(550, [&] { Button(kLeft, false); });
  Watch();
  resultScreen.ShowResultScreen(ResultKind::Won);
  stop = true;
  EXPECT_TRUE(firstSeen.count(shell::kSenseman));  // frame 50 was reached
}

}  // namespace
}  // namespace knuffix::play::test
