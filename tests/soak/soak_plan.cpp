#include "soak/soak_plan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/cfg_bytes.h"

namespace knuffix::soak {

namespace {

namespace fs = std::filesystem;

// The board's clock: the game's timer runs at 1821.65 ticks a second.
constexpr double kTickMs = 1000.0 / 1821.65;
constexpr int kGameFrames = 991;           // 901 of play and 90 after the time ran out
constexpr double kMenuFrameMs = 60 * kTickMs;
constexpr double kFadeMs = 14 * 1000.0 / 70;  // a menu's fade: at most 14 retraces
constexpr double kLaughMs = 1000 * kTickMs;   // from the laugh to the intro's first frame
constexpr double kResultSwallowMs = 400 * kTickMs;
constexpr double kOutroFadeMs = 63 * 1000.0 / 70;
constexpr int kKeyGapMs = 60;  // longer than the slowest game frame (73 ticks)
constexpr int kSpeedItem = 1, kRatsItem = 2, kShareItem = 3, kVolumeItem = 4, kQuitItem = 5;
constexpr std::array<int, 6> kSliderMax = {0, 25, 18, 8, 63, 0};

// splitmix64: small, fast, and the same numbers on every machine.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Between(int lo, int hi) { return lo + int(Next() % uint64_t(hi - lo + 1)); }  // both included
  bool Percent(int p) { return Between(0, 99) < p; }
  template <class T, size_t N>
  const T& Pick(const std::array<T, N>& a) {
    return a[size_t(Between(0, int(N) - 1))];
  }

 private:
  uint64_t state_;
};

int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// The slider's value under mouse x, as the menu reads it: the pointer is
// held to the screen, step = 290 / maximum, rounded, at most the maximum.
int SliderValueAt(int x, int max) {
  double step = 290.0 / max;
  return std::min(int(std::lround(Clamp(x, 0, 319) / step)), max);
}

// Events in time order; the clock only moves forwards.
class Timeline {
 public:
  double now = 0;
  void Wait(double ms) { now += ms; }
  void Add(const std::string& event) {
    uint64_t ms = uint64_t(std::llround(std::max(now, 0.0)));
    ms = std::max(ms, last_);
    last_ = ms;
    out_ << ms << ' ' << event << '\n';
  }
  void Comment(const std::string& text) { out_ << "# " << text << '\n'; }
  std::string Text() const { return out_.str(); }
  uint64_t Last() const { return last_; }

 private:
  std::ostringstream out_;
  uint64_t last_ = 0;
};

std::string Move(int x, int y) { return "move " + std::to_string(x) + ' ' + std::to_string(y); }

class Planner {
 public:
  Planner(uint64_t seed, const GameShape& shape) : rnd_(seed), shape_(shape) {}

  SoakPlan Make() {
    ChooseMachine();
    ChooseInitialSettings();
    plan_.games = 0;
    const int games = rnd_.Between(1, 6);
    // Rare ways out before the planned games: a window closed during the
    // intro, Esc in the menu.
    const bool quitInIntro = rnd_.Percent(2);
    const int escAfter = rnd_.Percent(6) ? rnd_.Between(0, games - 1) : -1;
    Intro(quitInIntro);
    if (quitInIntro) return Finish("quit in the intro");
    for (int g = 0; g < games; ++g) {
      MenuVisit();
      if (g == escAfter) {
        tl_.Add("key esc");
        return Finish("Esc in the menu after " + std::to_string(g) + " games");
      }
      StartGame();
      bool last = g == games - 1;
      if (last && rnd_.Percent(15)) {
        PlayGame(/*quitInside=*/true);
        return Finish("quit in the last game");
      }
      PlayGame(false);
    }
    MenuVisit();
    return Finish(Leave());
  }

 private:
  // --- Machine and settings -------------------------------------------
  void ChooseMachine() {
    int r = rnd_.Between(0, 99);
    if (r < 8) {
      plan_.args.push_back(rnd_.Percent(50) ? "nosound" : "NoSound");
    } else if (r < 16) {
      plan_.machine = "sb=none";
    } else if (r < 21) {
      plan_.args.push_back("detect");
    } else if (r < 26) {
      plan_.machine = "mixer=0";
    }
    int b = rnd_.Between(0, 99);
    if (b < 15) plan_.blaster = "A220 I5 D1 T6";
    else if (b < 20) plan_.blaster = "A999 Ixyz D9";
  }

  void ChooseInitialSettings() {
    int r = rnd_.Between(0, 99);
    PlannedSettings& s = settings_;
    if (r < 25) return;  // no file: the defaults
    if (r < 65 || r >= 90) {
      // A record the menu made, from four slider values.
      s.frameTicks = uint16_t(std::lround(1820.0 / (rnd_.Between(0, 25) + 25)));
      s.spawnChance = uint16_t(rnd_.Between(0, 18) + 2);
      s.minPercent = 5 * rnd_.Between(0, 8) + 50;
      s.volume = uint8_t(rnd_.Between(0, 63));
      std::string bytes = s.Bytes();
      if (r >= 90) {  // longer than a record: only the first 9 bytes count
        for (int i = rnd_.Between(1, 40); i > 0; --i) bytes += char(rnd_.Between(0, 255));
      }
      plan_.initialCfg = bytes;
    } else if (r < 80) {
      // Damaged: nine random bytes, brought into the menu's ranges on reading.
      std::string bytes(9, '\0');
      for (char& c : bytes) c = char(rnd_.Between(0, 255));
      if (rnd_.Percent(30)) bytes[1] = bytes[2] = 0;  // a frameTicks of 0
      plan_.initialCfg = bytes;
      auto u = [&](int i) { return uint32_t(uint8_t(bytes[size_t(i)])); };
      s.volume = uint8_t(std::min<uint32_t>(u(0), 63));
      s.frameTicks = uint16_t(Clamp(int(u(1) | u(2) << 8), 36, 73));
      s.spawnChance = uint16_t(Clamp(int(u(3) | u(4) << 8), 2, 20));
      int32_t share = int32_t(u(5) | u(6) << 8 | u(7) << 16 | u(8) << 24);
      s.minPercent = std::clamp<int32_t>(share, 50, 90) / 5 * 5;
    } else {
      // Shorter than a record: the defaults.
      std::string bytes(size_t(rnd_.Between(0, 8)), '\0');
      for (char& c : bytes) c = char(rnd_.Between(0, 255));
      plan_.initialCfg = bytes;
    }
  }

  // --- The intro ------------------------------------------------------
  void Intro(bool quit) {
    tl_.Comment("intro");
    const double introEnd = kLaughMs + shape_.introFrames * kMenuFrameMs;
    if (quit) {
      tl_.Wait(rnd_.Between(0, int(introEnd)));
      tl_.Add("quit");
      return;
    }
    if (shape_.introFrames == 0 || rnd_.Percent(70)) {
      // Esc before the intro could have ended; without a movie it waits in
      // the keyboard buffer until the menu's flush.
      tl_.Wait(rnd_.Between(0, 400));
      tl_.Add("key esc");
      tl_.now = 1200;
    } else {
      // Watched to its end; other keys do not end it.
      for (int i = shape_.introFrames > 20 ? rnd_.Between(0, 3) : 0; i > 0; --i) {
        tl_.now = rnd_.Between(int(kLaughMs), int(introEnd) - 200);
        tl_.Add("key " + StrayKey());
      }
      tl_.now = introEnd + 1000;
    }
  }

  // --- The option menu ------------------------------------------------
  // Some wandering and sliders; the menu is running from tl_.now on.
  void MenuVisit() {
    tl_.Comment("menu");
    for (int n = rnd_.Between(0, 4); n > 0; --n) {
      int r = rnd_.Between(0, 99);
      if (r < 35) {
        MousePath(rnd_.Between(3, 25), 20, 70, /*wild=*/false);
      } else if (r < 80) {
        Slider();
      } else if (r < 92) {
        tl_.Add("key " + MenuHarmlessKey());
        tl_.Wait(rnd_.Between(40, 300));
      } else {
        // The right button means nothing in the menu.
        tl_.Add("press right");
        tl_.Wait(rnd_.Between(50, 300));
        tl_.Add("release right");
        tl_.Wait(rnd_.Between(80, 200));
      }
    }
  }

  void MoveToItem(int k) {
    tl_.Add(Move(rnd_.Between(40, 280), shape_.itemRows[size_t(k)]));
    tl_.Wait(rnd_.Between(80, 200));
  }

  void LeftClick() {
    tl_.Add("press left");
    tl_.Wait(rnd_.Between(70, 200));
    tl_.Add("release left");
    tl_.Wait(rnd_.Between(80, 200));
  }

  void Slider() {
    const int k = rnd_.Between(kSpeedItem, kVolumeItem);
    tl_.Comment("slider " + std::to_string(k));
    MoveToItem(k);
    LeftClick();  // opens the slider, the pointer on the current value
    int x = -1;
    for (int n = rnd_.Between(1, 20); n > 0; --n) {
      x = rnd_.Percent(10) ? rnd_.Pick(std::array{-30, 0, 1, 318, 319, 400}) : rnd_.Between(0, 319);
      tl_.Add(Move(x, rnd_.Between(0, 199)));
      tl_.Wait(rnd_.Between(20, 120));
      if (rnd_.Percent(5)) tl_.Add("key " + rnd_.Pick(std::array<std::string, 3>{"enter", "a", "up"}));
    }
    tl_.Wait(rnd_.Between(80, 200));
    int r = rnd_.Between(0, 99);
    if (r < 60) {
      LeftClick();
      Apply(k, SliderValueAt(x, kSliderMax[size_t(k)]));
    } else if (r < 80) {
      tl_.Add("press right");  // leaves the setting as it was
      tl_.Wait(rnd_.Between(70, 200));
      tl_.Add("release right");
      tl_.Wait(rnd_.Between(80, 200));
    } else {
      tl_.Add("key esc");  // in the slider: leaves the setting as it was
      tl_.Wait(rnd_.Between(80, 200));
    }
  }

  void Apply(int k, int v) {
    PlannedSettings& s = settings_;
    switch (k) {
      case kSpeedItem: s.frameTicks = uint16_t(std::lround(1820.0 / (v + 25))); break;
      case kRatsItem: s.spawnChance = uint16_t(v + 2); break;
      case kShareItem: s.minPercent = 5 * v + 50; break;
      case kVolumeItem: s.volume = uint8_t(v); break;
      default: break;
    }
  }

  void StartGame() {
    if (rnd_.Percent(50)) {
      tl_.Add("key enter");
      tl_.Wait(kMenuFrameMs);
    } else {
      MoveToItem(0);
      tl_.Add("press left");
      tl_.Wait(rnd_.Between(70, 200));
      tl_.Add("release left");
    }
    ++plan_.games;
    tl_.Wait(kMenuFrameMs + kFadeMs + 20);  // the frame, then the menu's fade to black
  }

  // Leaves the program from the menu.
  std::string Leave() {
    int r = rnd_.Between(0, 99);
    if (r < 35) {
      MoveToItem(kQuitItem);
      LeftClick();
      return "BEENDEN";
    }
    if (r < 70) {
      tl_.Add("key esc");
      return "Esc in the menu";
    }
    if (r < 85) {
      tl_.Add("quit");
      return "quit in the menu";
    }
    MoveToItem(rnd_.Between(kSpeedItem, kVolumeItem));
    LeftClick();
    tl_.Wait(rnd_.Between(0, 500));
    tl_.Add("quit");
    return "quit in a slider";  // the open slider keeps its old value
  }

  // --- A game ---------------------------------------------------------
  // From the game's first frame (tl_.now) to the menu after it.
  void PlayGame(bool quitInside) {
    tl_.Comment("game " + std::to_string(plan_.games) + ", " + std::to_string(settings_.frameTicks) + " ticks a frame");
    const double start = tl_.now;
    double end = start + kGameFrames * settings_.frameTicks * kTickMs;
    const double margin = 1500;
    const bool esc = !quitInside && rnd_.Percent(25);
    const double leaveAt = esc || quitInside ? rnd_.Between(int(start) + 200, int(end - margin)) : end;
    // Some players know the code: typed at once, it lets the held right
    // button sweep the field again and again, for a good part of the game.
    double sweepUntil = -1;
    if (rnd_.Percent(25)) {
      tl_.Wait(rnd_.Between(100, 1500));
      TypeCode(/*slips=*/false);
      tl_.Add("press right");
      rightHeld_ = true;
      sweepUntil = start + (end - start) * rnd_.Between(40, 100) / 100.0;
    }
    while (true) {
      double stop = std::min(leaveAt, end - margin);
      if (tl_.now >= stop) break;
      if (rightHeld_ && tl_.now >= sweepUntil) {
        tl_.Add("release right");
        rightHeld_ = false;
      }
      int r = rnd_.Between(0, 99);
      if (r < 30) {
        MousePath(rnd_.Between(3, 30), 15, 60, /*wild=*/true, stop);
      } else if (r < 50) {
        Blow();
      } else if (r < 56) {
        if (!rightHeld_) Scythe(stop);
      } else if (r < 68) {
        tl_.Add("key " + StrayKey());
        // A game frame reads one key and empties the buffer: a key that
        // follows too soon may be lost, so the next one waits a frame.
        tl_.Wait(rnd_.Between(kKeyGapMs, 400));
      } else if (r < 74) {
        TypeCode(/*slips=*/true);
      } else if (r < 80) {
        end += Pause();
      } else {
        tl_.Wait(rnd_.Between(50, 1500));
      }
    }
    if (tl_.now < leaveAt && leaveAt < end) tl_.now = leaveAt;
    // A button still held would mean something on the next screen.
    ReleaseButtons();
    if (quitInside) {
      tl_.Add("quit");
      return;
    }
    if (esc) {
      tl_.Add("key esc");  // the game counts for nothing; back to the menu
      tl_.Wait(kMenuFrameMs + kFadeMs + 200);
      return;
    }
    // The time ran out: the result screen, which ignores keys for a moment.
    tl_.now = std::max(tl_.now, end) + kResultSwallowMs + 800;
    int r = rnd_.Between(0, 99);
    if (r < 55) {
      tl_.Add("key " + MenuHarmlessKey());
    } else if (r < 75) {
      tl_.Add("press left");
      tl_.Wait(rnd_.Between(70, 200));
      tl_.Add("release left");
    } else {
      tl_.Add("key esc");  // closes it, and skips an outro
    }
    // An outro may follow a game won with 90 %: the fade, a pause and its frames.
    tl_.Wait(kOutroFadeMs + kLaughMs + shape_.outroFrames * 100 * kTickMs + 600);
    tl_.Wait(kFadeMs + 300);
  }

  void ReleaseButtons() {
    if (leftHeld_) tl_.Add("release left");
    if (rightHeld_) tl_.Add("release right");
    leftHeld_ = rightHeld_ = false;
  }

  void MousePath(int points, int minGap, int maxGap, bool wild, double until = 1e18) {
    // A walk towards a few targets, now and then beyond the screen's edge.
    int x = Clamp(mouseX_, 0, 319), y = Clamp(mouseY_, 0, 199);
    int tx = rnd_.Between(0, 319), ty = rnd_.Between(0, 199);
    for (int i = 0; i < points && tl_.now < until; ++i) {
      if (rnd_.Percent(15)) tx = rnd_.Between(0, 319), ty = rnd_.Between(0, 199);
      x += Clamp(tx - x, -25, 25) + rnd_.Between(-4, 4);
      y += Clamp(ty - y, -20, 20) + rnd_.Between(-3, 3);
      if (wild && rnd_.Percent(3)) x = rnd_.Pick(std::array{-50, -1, 320, 1000}), y = rnd_.Between(-20, 220);
      tl_.Add(Move(x, y));
      mouseX_ = x, mouseY_ = y;
      tl_.Wait(rnd_.Between(minGap, maxGap));
    }
  }

  void Blow() {
    MousePath(rnd_.Between(1, 6), 15, 50, false);
    tl_.Add("press left");
    leftHeld_ = true;
    tl_.Wait(rnd_.Between(40, 400));
    if (rnd_.Percent(30)) MousePath(rnd_.Between(1, 5), 15, 40, false);
    tl_.Add("release left");
    leftHeld_ = false;
    tl_.Wait(rnd_.Between(40, 300));
  }

  void Scythe(double stop) {
    tl_.Add("press right");
    rightHeld_ = true;
    tl_.Wait(std::max(40.0, std::min(double(rnd_.Between(40, 3000)), stop - tl_.now)));
    tl_.Add("release right");
    rightHeld_ = false;
    tl_.Wait(rnd_.Between(40, 300));
  }

  // The five letters, typed as a player would, sometimes with a slip.
  void TypeCode(bool slips) {
    std::string code = "QUMZT";
    if (rnd_.Percent(20)) {
      tl_.Add(std::string("text \"") + (rnd_.Percent(50) ? "qumzt" : "QuMzT") + "\"");
      tl_.Wait(600);
      return;
    }
    const int slipAt = slips && rnd_.Percent(25) ? rnd_.Between(1, 4) : -1;
    for (int i = 0; i < 5; ++i) {
      char c = code[size_t(i)];
      if (i == slipAt) c = rnd_.Pick(std::array{'X', 'q', 'A', '5'});
      if (c >= 'A' && c <= 'Z' && rnd_.Percent(50)) c = char(c - 'A' + 'a');
      tl_.Add(std::string("key ") + c);
      tl_.Wait(rnd_.Between(kKeyGapMs, 250));
    }
  }

  // Space, a while on the pause screen, then a key or a click goes on.
  // Returns the time the game stood still.
  double Pause() {
    const double from = tl_.now;
    tl_.Add("key space");
    tl_.Wait(rnd_.Between(150, 400));
    if (rnd_.Percent(50)) MousePath(rnd_.Between(1, 15), 20, 100, true);
    tl_.Wait(rnd_.Between(0, 2500));
    int r = rnd_.Between(0, 99);
    if (r < 50) {
      tl_.Add("key " + StrayKey());
    } else if (r < 65) {
      tl_.Add("key esc");  // Esc on the pause screen only closes it
    } else {
      if (leftHeld_) tl_.Add("release left"), tl_.Wait(80);
      tl_.Add("press left");
      tl_.Wait(rnd_.Between(70, 200));
      tl_.Add("release left");
      leftHeld_ = false;
    }
    const double paused = tl_.now - from;
    tl_.Wait(rnd_.Between(80, 300));
    return paused;
  }

  // Keys that neither end, pause nor start anything in a game; letters of
  // the code among them.
  std::string StrayKey() {
    static constexpr std::array<const char*, 24> keys = {
        "a", "q", "u", "m", "z", "t", "Q", "x", "7", "enter", "backspace", "tab", "up", "down",
        "left", "right", "home", "end", "pgup", "pgdn", "f1", "f10", "0x84", "0xE1"};
    return rnd_.Pick(keys);
  }

  // Keys that do nothing in the menu (not Esc, Enter or space).
  std::string MenuHarmlessKey() {
    static constexpr std::array<const char*, 10> keys = {"x", "b", "Q", "9", "tab", "up", "f5", "pgdn", "0x81", "backspace"};
    return rnd_.Pick(keys);
  }

  SoakPlan Finish(const std::string& how) {
    tl_.Comment("the end: " + how);
    // Should the run have gone another way, these end it from any screen.
    for (int i = 0; i < 4; ++i) {
      tl_.Wait(4000);
      tl_.Add("key esc");
    }
    tl_.Wait(2000);
    tl_.Add("quit");
    plan_.script = tl_.Text();
    plan_.lastEventMs = tl_.Last();
    plan_.finalSettings = settings_;
    plan_.summary = std::to_string(plan_.games) + " games, " + how;
    return plan_;
  }

  Random rnd_;
  const GameShape& shape_;
  Timeline tl_;
  SoakPlan plan_;
  PlannedSettings settings_;
  int mouseX_ = 160, mouseY_ = 100;
  bool leftHeld_ = false, rightHeld_ = false;
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A file of `dir` named `name` without regard to case, as DOS finds it.
fs::path FindCaseless(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  auto lower = [](std::string s) {
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
  };
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (lower(entry.path().filename().string()) == lower(name)) return entry.path();
  return dir / name;
}

// Frames of a VD2 movie: records of a type byte and a 16-bit size after
// the 775-byte header, up to a size of 0 or the end of the file.
int CountFrames(const fs::path& p) {
  std::string b = ReadFile(p);
  if (b.size() < 775 || b.compare(0, 3, "VD2") != 0) return 0;
  int frames = 0;
  for (size_t at = 775; at + 3 <= b.size(); ++frames) {
    size_t size = size_t(uint8_t(b[at + 1]) | uint8_t(b[at + 2]) << 8);
    if (size == 0) break;
    at += 3 + size;
  }
  return frames;
}

}  // namespace

std::string PlannedSettings::Bytes() const {
  return testing::CfgBytes(volume, frameTicks, spawnChance, minPercent);
}

std::optional<GameShape> ReadGameShape(const fs::path& gameDir, std::string& error) {
  std::string font = ReadFile(FindCaseless(FindCaseless(gameDir, "GRAPHICS"), "font1.fnt"));
  if (font.size() < 7) {
    error = "no title font in " + (gameDir / "GRAPHICS").string();
    return std::nullopt;
  }
  GameShape shape;
  // Each word is a picture of the font's height + 2 in rows 7 lines apart,
  // the column centred on the screen.
  const int h = uint8_t(font[6]) + 2;
  const int top = (200 - 6 * (h + 7)) / 2;
  for (int k = 0; k < 6; ++k) shape.itemRows[size_t(k)] = top + k * (h + 7) + (h + 6) / 2;
  const fs::path movies = FindCaseless(gameDir, "MOVIE");
  shape.introFrames = CountFrames(FindCaseless(movies, "intro.vd2"));
  shape.outroFrames = CountFrames(FindCaseless(movies, "outro.vd2"));
  return shape;
}

SoakPlan MakeSoakPlan(uint64_t seed, const GameShape& shape) { return Planner(seed, shape).Make(); }

}  // namespace knuffix::soak
