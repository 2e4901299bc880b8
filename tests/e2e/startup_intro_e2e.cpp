// The intro seen from outside, on a copy of the game tree: its frames after
// the laugh, Esc and other keys, and a window closed during the start-up or
// the intro.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "e2e/run.h"
#include "e2e/startup_tree.h"
#include "hosts/png_decode.h"
#include "support/test_board.h"

namespace knuffix::e2e {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr double kTickMs = 1000.0 / 1821.65;  // the game's fast timer
constexpr double kFrameMs = 60 * kTickMs;     // one intro frame
constexpr double kLaughMs = 1000 * kTickMs;   // from the laugh to the first frame
constexpr int kGridMs = 10;                   // captures this far apart
constexpr int kMovieY = 20;

// The intro as a viewer sees it: the picture after each frame, each frame
// drawn over the one before (skips keep the old pixels).
struct Movie {
  uint16_t width = 0, height = 0;
  std::string palette;
  std::vector<std::vector<uint8_t>> shown;
};

Movie DecodeMovie(const std::string& file) {
  Movie m;
  if (file.size() < 775 || file.compare(0, 3, "VD2") != 0) return m;
  m.width = Le16(file, 3);
  m.height = Le16(file, 5);
  m.palette = file.substr(7, 768);
  const size_t pixels = size_t(m.width) * m.height;
  std::vector<uint8_t> image(pixels, 0);  // the screen is cleared by the mode switch
  size_t at = 775;
  while (at + 3 <= file.size()) {
    const uint8_t type = uint8_t(file[at]);
    const size_t size = Le16(file, at + 1);
    at += 3;
    if (size == 0 || at + size > file.size()) break;
    const std::string data = file.substr(at, size);
    at += size;
    if (type == 0) {
      std::copy_n(data.begin(), std::min(size, pixels), image.begin());
    } else if (type == 1) {
      size_t p = 0;
      for (size_t i = 0; i < data.size() && p < pixels;) {
        const uint8_t code = uint8_t(data[i]);
        if (code == 0xFF && i + 2 < data.size()) {
          size_t n = uint8_t(data[i + 2]) == 0 ? 256 : uint8_t(data[i + 2]);
          for (; n > 0 && p < pixels; --n) image[p++] = uint8_t(data[i + 1]);
          i += 3;
        } else if (code == 0xFE && i + 1 < data.size()) {
          p += uint8_t(data[i + 1]) == 0 ? 256 : uint8_t(data[i + 1]);
          i += 2;
        } else if (code < 0xFE) {
          image[p++] = code;
          i += 1;
        } else {
          break;
        }
      }
    }
    m.shown.push_back(image);
  }
  return m;
}

// The screen's colours for a picture through the DAC as the captures scale
// them, with the movie at (0, 20) and colour 0 elsewhere.
std::vector<uint8_t> ScreenOf(const Movie& m, const std::vector<uint8_t>& picture) {
  std::vector<uint8_t> rgb(320 * 200 * 3);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      uint8_t index = 0;
      if (y >= kMovieY && y < kMovieY + m.height && x < m.width) index = picture[size_t(y - kMovieY) * m.width + x];
      for (int c = 0; c < 3; ++c)
        rgb[(size_t(y) * 320 + x) * 3 + c] = uint8_t((uint8_t(m.palette[index * 3 + c]) & 0x3F) * 255 / 63);
    }
  return rgb;
}

// What one capture showed: the text screen, a frame of the movie, or
// another graphics screen.
struct Shot {
  int ms;
  enum { Text, Frame, Other } kind;
  int frame = -1;
};

struct IntroRun {
  RunResult result;
  std::vector<Shot> shots;
  std::string audio;  // the sound card's bytes
};

class IntroTest : public ::testing::Test {
 protected:
  IntroTest() {
    CopyGameData(dir);
    movie = DecodeMovie(ReadFile(dir.path() / "MOVIE" / "intro.vd2"));
    for (const auto& picture : movie.shown) screens.push_back(ScreenOf(movie, picture));
  }

  // Runs the game with `events` and a capture every kGridMs until `untilMs`.
  IntroRun Play(const std::vector<std::string>& events, int untilMs) {
    IntroRun run;
    const fs::path cap = dir.path() / "cap";
    fs::remove_all(cap);
    fs::create_directories(cap);
    std::string script;
    for (const auto& e : events) script += e + "\n";
    for (int ms = 0; ms <= untilMs; ms += kGridMs) script += std::to_string(ms) + " capture c" + std::to_string(ms) + "\n";
    script += std::to_string(untilMs + 1) + " quit\n";  // from the menu
    dir.Write("script.txt", script);
    RunOptions o;
    o.cwd = dir.str();
    o.unset = {"BLASTER"};
    o.env["KNUFFIX_INPUT"] = (dir.path() / "script.txt").string();
    o.env["KNUFFIX_CAPTURE"] = cap.string();
    o.env["KNUFFIX_LIMIT"] = "60";
    run.result = e2e::Run(KNUFFIX_KNUFFIX_BIN, o);
    size_t next = 0;  // frames only move on
    for (int ms = 0; ms <= untilMs; ms += kGridMs) {
      const fs::path base = cap / ("c" + std::to_string(ms));
      if (fs::exists(base.string() + ".txt")) {
        run.shots.push_back({ms, Shot::Text});
        continue;
      }
      const auto png = testing::DecodePng(base.string() + ".png");
      if (!png.ok) continue;  // the program had ended
      Shot shot{ms, Shot::Other};
      for (size_t k = next; k < screens.size(); ++k)
        if (png.rgb == screens[k]) {
          shot = {ms, Shot::Frame, int(k)};
          next = k;
          break;
        }
      run.shots.push_back(shot);
    }
    const std::string wav = ReadFile(cap / "audio.wav");
    if (wav.size() > 44) run.audio = wav.substr(44, Le32(wav, 40));
    return run;
  }

  static std::optional<int> FirstShotOf(const IntroRun& run, int frame) {
    for (const auto& s : run.shots)
      if (s.kind == Shot::Frame && s.frame == frame) return s.ms;
    return std::nullopt;
  }

  // The start-up before the laugh takes a few virtual milliseconds.
  int LongEnoughMs() const { return int(300 + kLaughMs + double(movie.shown.size() + 4) * kFrameMs); }

  testing::TempDir dir;
  Movie movie;
  std::vector<std::vector<uint8_t>> screens;
};

TEST_F(IntroTest, FramesThroughTheMoviePaletteAtRow20PacedAfterTheLaugh) {
  ASSERT_GT(movie.shown.size(), 10u) << "a real intro";
  // Keys other than Esc are read and change nothing.
  std::vector<std::string> keys;
  for (int ms = 500; ms < LongEnoughMs(); ms += 97) keys.push_back(std::to_string(ms) + (ms % 2 ? " key a" : " key b"));
  const IntroRun run = Play(keys, LongEnoughMs());
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
  ASSERT_EQ(run.result.Lines().back(), "Danke!");

  // Every frame is seen, in order, one frame time after the one before.
  const auto first = FirstShotOf(run, 0);
  ASSERT_TRUE(first.has_value()) << "the first frame was never on the screen";
  for (size_t k = 0; k < movie.shown.size(); ++k) {
    // Frames that change nothing look like the one before.
    if (k > 0 && screens[k] == screens[k - 1]) continue;
    const auto at = FirstShotOf(run, int(k));
    ASSERT_TRUE(at.has_value()) << "frame " << k << " never shown";
    EXPECT_NEAR(*at, *first + double(k) * kFrameMs, kGridMs + 1) << "frame " << k;
  }
  for (const auto& s : run.shots) {
    if (s.ms > *first && s.ms < *first + int(double(movie.shown.size() - 1) * kFrameMs)) {
      EXPECT_EQ(s.kind, Shot::Frame) << "at " << s.ms << " ms the intro was over";
    }
  }

  // The sound begins with the laugh (channel volume 64, master volume 63 of
  // the default settings), the last 100 bytes of it never play.
  const std::string laugh = ReadFile(dir.path() / "SOUNDS" / "lache2.voc");
  ASSERT_GT(laugh.size(), 145u);
  std::string expected;
  for (size_t i = 45; i + 100 < laugh.size(); ++i) expected += char(((uint8_t(laugh[i]) + 3 * 128) >> 2) * 63 >> 6);
  const size_t at = run.audio.find(expected);
  ASSERT_NE(at, std::string::npos) << "the laugh was not played";
  // Silence is 128 until the settings' volume is set, then 128 * 63 / 64.
  const std::string quiet = {char(128), char((512 >> 2) * 63 >> 6)};
  EXPECT_EQ(run.audio.substr(0, at).find_first_not_of(quiet), std::string::npos) << "something sounded before the laugh";
  // 1000 ticks from the laugh to the first frame; the mixer starts a sample
  // up to two blocks (45 ms) after it was asked to, and the captures see a
  // frame up to one grid step late.
  const double laughMs = double(at) * 1000.0 / 22222.0;
  EXPECT_GE(*first - laughMs, kLaughMs - 45.1);
  EXPECT_LE(*first - laughMs, kLaughMs + kGridMs + 2);
}

TEST_F(IntroTest, EscEndsTheIntroWhenTheCurrentFrameIsOver) {
  ASSERT_GT(movie.shown.size(), 10u);
  const IntroRun full = Play({}, int(kLaughMs + 300));
  const auto first = FirstShotOf(full, 0);
  ASSERT_TRUE(first.has_value());
  // Esc a little after frame 6 came (the same inputs give the same times).
  const int escMs = *first + int(6 * kFrameMs) + 2;
  const IntroRun run = Play({std::to_string(escMs) + " key esc"}, escMs + 300);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_EQ(run.result.Lines().back(), "Danke!");
  int lastFrameMs = -1, lastFrame = -1;
  for (const auto& s : run.shots)
    if (s.kind == Shot::Frame) lastFrameMs = s.ms, lastFrame = s.frame;
  // The frame on the screen when Esc came stays its full time; nothing of
  // the movie is seen once the next frame is due.
  EXPECT_EQ(lastFrame, 6);
  EXPECT_GE(lastFrameMs, escMs + kGridMs);  // at least 21 ms of frame 6 are left after the key
  EXPECT_LT(lastFrameMs, *first + 7 * kFrameMs);
  // The menu follows.
  EXPECT_EQ(run.shots.back().kind, Shot::Other);
}

// A window closed during the start-up or the intro ends the game as its
// own quit does: back in text mode, the settings saved, the closing text.
TEST_F(IntroTest, AClosedWindowEndsTheRunThroughItsShutdown) {
  for (int quitMs : {0, 1000}) {
    fs::remove(dir.path() / "knuffix.cfg");
    const IntroRun run = Play({std::to_string(quitMs) + " quit"}, LongEnoughMs());
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const Lines lines = run.result.Lines();
    ASSERT_GE(lines.size(), 19u);
    EXPECT_EQ(Lines(lines.end() - 19, lines.end() - 16),
              (Lines{"Starte Knuffix...", "Schreibe knuffix.cfg...", "   knuffix.cfg erfolgreich gesichert."}))
        << quitMs;
    EXPECT_EQ(lines.back(), "Danke!");
    EXPECT_TRUE(fs::exists(dir.path() / "knuffix.cfg")) << quitMs;
    int frames = 0;
    for (const auto& s : run.shots) frames += s.kind == Shot::Frame;
    EXPECT_LT(frames * kGridMs, (quitMs ? 1000 : 0) + 100) << "the intro went on after the quit at " << quitMs;
  }
}

}  // namespace
}  // namespace knuffix::e2e
