/*
 * Checks the host side of the platform: scripted input, captures, sound and text output, screen
 * fitting and recording. Script text is parsed into timed events, the host applies them to the
 * board, and their effects are read back from the keyboard, the mouse or files in a temporary
 * directory. The board's clock is virtual and moves on as the test idles, so exact times can be
 * expected. Near the end a recording is itself parsed as a script and must replay at the same
 * points of the run.
 */
#include "platform/hosts/headless_host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "hosts/png_decode.h"
#include "platform/pc/board.h"
#include "platform/hosts/recorder.h"
#include "platform/hosts/screen_fit.h"
#include "support/test_board.h"

namespace knuffix::platform::hosts {
namespace {

Script Parse(const std::string& text) {
  Script script;
  ParseScript(text, script);
  // The streamed text is built on failure alone, so front() is not called on an empty list.
  EXPECT_TRUE(script.skipped.empty()) << script.skipped.front().number << ": "
                                      << script.skipped.front().reason;
  return script;
}

void RunUntil(Board& board, uint64_t ms) {
  while (board.Now() < ms * Scheduler::kMs) board.Idle();
}

struct Rig {
  explicit Rig(const std::string& script, std::FILE* out = stdout)
      : host(HostOptions{"test", Parse(script), dir.str()}, out),
        board(testing::MakeBoard({}, dir.str(), {}, &host)) {}
  // Members are built in this order and destroyed in reverse. The host needs the directory's path
  // and the board is given the host, so dir must come first and board last.
  testing::TempDir dir;
  HeadlessHost host;
  std::unique_ptr<Board> board;
};

// Idles until `done` holds and returns the virtual time in ms.
template <typename Done>
double TimeWhen(Board& board, Done done) {
  while (!done() && board.Now() < 1000 * Scheduler::kMs) board.Idle();
  return double(board.Now()) / double(Scheduler::kMs);
}

TEST(HeadlessHost, ScriptedInputArrivesAtItsTime) {
  // The first line is among the latest in time, so events must run by time and not by their place
  // in the script.
  Rig rig("9 quit\n5 key a\n7 move 100 50\n7 press left\n8 press right\n9 release left\n");
  Board& b = *rig.board;
  EXPECT_EQ(TimeWhen(b, [&] { return b.keyboard.HasKey(); }), 5.0);
  EXPECT_EQ(b.keyboard.Pop(), 0x1E61);
  EXPECT_EQ(TimeWhen(b, [&] { return b.mouse.Buttons() != 0; }), 7.0);
  EXPECT_EQ(b.mouse.X(), 100);
  EXPECT_EQ(b.mouse.Y(), 50);
  EXPECT_EQ(b.mouse.Buttons(), 1);
  EXPECT_EQ(TimeWhen(b, [&] { return b.mouse.Buttons() != 1; }), 8.0);
  EXPECT_EQ(b.mouse.Buttons(), 3);
  EXPECT_FALSE(b.QuitRequested());
  EXPECT_EQ(TimeWhen(b, [&] { return b.QuitRequested(); }), 9.0);
  EXPECT_EQ(b.mouse.Buttons(), 2);
}

// A recording notes where the board's clock started (the time of day in a
// player's host); played back, the clock starts there and the input comes
// at the same times after it, so the game's seed is the recorded run's.
TEST(HeadlessHost, AScriptsSwitchOnTimeIsWhereTheBoardsClockStarts) {
  for (auto [line, switchOn] : {std::pair{"", 0.0}, std::pair{"0 switchon 45296123.5\n", 45296123.5}}) {
    Script script = Parse(std::string(line) + "5 key a\n");
    EXPECT_EQ(double(script.switchOnNs) / double(Scheduler::kMs), switchOn);
    MachineConfig machine;
    machine.switchOnNs = script.switchOnNs;
    HeadlessHost host(HostOptions{"test", script, {}});
    auto board = testing::MakeBoard(machine, {}, {}, &host);
    EXPECT_EQ(double(board->Now()) / double(Scheduler::kMs), switchOn) << line;
    while (!board->keyboard.HasKey() && board->Now() < script.switchOnNs + Scheduler::kMs * 1000) board->Idle();
    EXPECT_EQ(double(board->Now() - script.switchOnNs) / double(Scheduler::kMs), 5.0) << line;
  }
  // Refused are a missing value, a full day (24 * 3600 * 1000 = 86400000 ms), a negative value and
  // an extra one; each leaves the start at 0.
  for (const char* bad : {"0 switchon\n", "0 switchon 86400000\n", "0 switchon -1\n", "0 switchon 5 6\n"}) {
    Script script;
    ParseScript(bad, script);
    EXPECT_EQ(script.switchOnNs, 0u) << bad;
    EXPECT_EQ(script.skipped.size(), 1u) << bad;
  }
}

TEST(HeadlessHost, LongTextIsTypedWithoutLossAndKeysAfterItWait) {
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
  Rig rig("0 text \"" + text + "\"\n0 key enter\n");
  Board& b = *rig.board;
  std::string typed;
  // 37 keys are expected, more than the 15 the BIOS buffer holds, so the rest must follow as it
  // empties. The spin limit ends the loop if one is lost.
  for (int spins = 0; typed.size() < text.size() + 1 && spins < 10000; ++spins) {
    if (b.keyboard.HasKey()) {
      typed += char(b.keyboard.Pop() & 0xFF);
    } else {
      b.Idle();
    }
  }
  EXPECT_EQ(typed, text + "\r");
}

TEST(HeadlessHost, GraphicsCaptureIsTheScreenThroughTheDac) {
  Rig rig("3 capture shot\n");
  Board& b = *rig.board;
  b.vga.SetBiosMode(0x13);
  b.Out8(0x3C8, 1);
  // Port 0x3C9 takes red, green and blue in turn and then moves to the next index, so six writes
  // set colours 1 and 2. Six-bit 63 comes out as 0xFF.
  for (uint8_t v : {63, 0, 0, 0, 63, 0}) b.Out8(0x3C9, v);  // 1 red, 2 green
  for (uint32_t x = 0; x < 320; ++x) b.mem.Write8(0xA0000 + x, 1);
  b.mem.Write8(0xA0000 + 199 * 320 + 319, 2);
  b.mem.Write8(0xA0000 + 100 * 320 + 10, 15);  // white in the default palette
  RunUntil(b, 3);

  auto png = testing::DecodePng((rig.dir.path() / "shot.png").string());
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 320u);
  EXPECT_EQ(png.height, 200u);
  EXPECT_EQ(png.At(0, 0), 0xFF0000u);
  EXPECT_EQ(png.At(319, 0), 0xFF0000u);
  EXPECT_EQ(png.At(319, 199), 0x00FF00u);
  EXPECT_EQ(png.At(10, 100), 0xFFFFFFu);
  EXPECT_EQ(png.At(0, 1), 0x000000u);
  EXPECT_EQ(png.rgb, b.vga.RenderRgb());
}

TEST(HeadlessHost, TextCaptureIsTheTextScreenAsUtf8Rows) {
  Rig rig("1 capture screen\n");
  Board& b = *rig.board;
  const uint32_t base = b.vga.TextBase();
  for (uint32_t i = 0; i < 80 * 25; ++i) b.mem.Write16(base + i * 2, 0x0720);
  const uint8_t greeting[] = {'G', 'r', 0x81, 0xE1, 'e', ' ', 0xC9, 0xCD};  // "Grüße ╔═"
  for (uint32_t i = 0; i < sizeof greeting; ++i) b.mem.Write16(base + i * 2, uint16_t(0x1F00 | greeting[i]));
  b.mem.Write8(base + (24 * 80 + 79) * 2, 'x');
  b.mem.Write8(base + (3 * 80 + 2) * 2, 0x00);  // a NUL cell shows as a blank
  RunUntil(b, 1);

  // The literal is split after \x9F because 'e' is a hex digit and would be read as part of the
  // escape.
  std::string expected = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x95\x94\xE2\x95\x90\n";
  // Trailing blanks are cut, so rows 1 to 23 are bare line ends, row 3 with its NUL included. Row
  // 24 keeps its 79 leading blanks because of the x in the last column.
  for (int row = 1; row < 24; ++row) expected += "\n";
  expected += std::string(79, ' ') + "x\n";
  EXPECT_EQ(rig.dir.Read("screen.txt"), expected);
}

TEST(HeadlessHost, ACaptureReplacesALinkOrPipeUnderItsNameWithoutFollowingIt) {
  testing::TempDir elsewhere;
  const auto victim = elsewhere.Write("victim.txt", "keep");
  Rig rig("1 capture link\n2 capture pipe\n3 capture plain\n");
  std::filesystem::create_symlink(victim, rig.dir.path() / "link.txt");
  // Opening a pipe for writing blocks while it has no reader, so a capture that opened the name as
  // it stands would hang here.
  ASSERT_EQ(::mkfifo((rig.dir.path() / "pipe.txt").c_str(), 0600), 0);
  RunUntil(*rig.board, 3);
  EXPECT_EQ(elsewhere.Read("victim.txt"), "keep");
  const std::string plain = rig.dir.Read("plain.txt");
  ASSERT_FALSE(plain.empty());
  for (const char* name : {"link.txt", "pipe.txt"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(rig.dir.path() / name)))
        << name;
    EXPECT_EQ(rig.dir.Read(name), plain) << name;
  }
}

TEST(HeadlessHost, SoundBecomesOneWavFileAtTheRateMostSamplesHad) {
  Rig rig("");
  const uint8_t first[] = {0x10, 0x20};  // the card's slower first block
  const uint8_t rest[] = {0x80, 0x90, 0xA0};
  // Two samples at 11025 against three at 22222: the majority decides the header's rate, and the
  // bytes are stored unconverted.
  rig.host.OnSoundOutput(first, sizeof first, 11025);
  rig.host.OnSoundOutput(rest, sizeof rest, 22222);
  rig.host.Finish();
  std::string wav = rig.dir.Read("audio.wav");
  ASSERT_EQ(wav.size(), 44u + 6u);  // five samples and a pad byte
  auto le32 = [&](size_t at) {
    return uint32_t(uint8_t(wav[at])) | uint32_t(uint8_t(wav[at + 1])) << 8 |
           uint32_t(uint8_t(wav[at + 2])) << 16 | uint32_t(uint8_t(wav[at + 3])) << 24;
  };
  auto le16 = [&](size_t at) { return le32(at) & 0xFFFF; };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // The RIFF size counts the pad byte (50 - 8 = 42); the data size further down does not and stays
  // 5.
  EXPECT_EQ(le32(4), 36u + 6u);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le16(20), 1u);  // PCM
  EXPECT_EQ(le16(22), 1u);  // mono
  EXPECT_EQ(le32(24), 22222u);
  EXPECT_EQ(le32(28), 22222u);
  EXPECT_EQ(le16(34), 8u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(le32(40), 5u);
  EXPECT_EQ(wav.substr(44), std::string("\x10\x20\x80\x90\xA0\x00", 6));
}

TEST(HeadlessHost, TextGoesOutAsPlainUtf8) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    Rig rig("", out);
    rig.board->crt.TextColor(14);
    // The bell is dropped, the colour leaves no escape sequence, and both WriteLn's line end and
    // \r\n come out as a bare newline.
    rig.board->crt.WriteLn("Gr\x81\xE1" "e\a");
    rig.board->crt.Write("\x10 Ende\r\n");
    rig.host.Finish();
  }
  std::rewind(out);
  char buf[256] = {};
  size_t n = std::fread(buf, 1, sizeof buf, out);
  std::fclose(out);
  EXPECT_EQ(std::string(buf, n), "Gr\xC3\xBC\xC3\x9F" "e\n\xE2\x96\xBA Ende\n");
}

TEST(ScreenFit, ModesFillTheWindowAt4To3WithWholeScales) {
  struct Case {
    int outW, outH, width, height;
    ScreenArea area;
  };
  // For 320 x 200 in 1920 x 1080, five times the width would need 1200 rows at 4:3, so four times
  // is taken: 1280 x 960, centred at (1920 - 1280) / 2 = 320 and (1080 - 960) / 2 = 60.
  const Case cases[] = {
      {960, 720, 320, 200, {0, 0, 960, 720}},
      {1920, 1080, 320, 200, {320, 60, 1280, 960}},
      {640, 480, 640, 400, {0, 0, 640, 480}},
      {1000, 720, 320, 200, {20, 0, 960, 720}},
      {300, 200, 320, 200, {17, 0, 266, 200}},  // smaller than the mode: fitted
      {0, 0, 320, 200, {0, 0, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitScreen(c.outW, c.outH, c.width, c.height, ScaleMode::Integer), c.area) << c.outW << "x" << c.outH;
  EXPECT_EQ(PreferredWindow(320, 200, 960), (ScreenArea{0, 0, 960, 720}));
}

TEST(ScreenFit, FilledPicturesAreTheLargest4To3TheWindowHolds) {
  struct Case {
    int outW, outH, width, height;
    ScreenArea area;
  };
  // Fractions are cut: 700 rows allow 700 * 4 / 3 = 933 columns, which leaves (1000 - 933) / 2 =
  // 33 at the side.
  const Case cases[] = {
      {1920, 1080, 320, 200, {240, 0, 1440, 1080}},
      {1000, 700, 320, 200, {33, 0, 933, 700}},
      {700, 900, 320, 200, {0, 187, 700, 525}},
      {960, 720, 320, 200, {0, 0, 960, 720}},
      {1024, 600, 640, 480, {112, 0, 800, 600}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitScreen(c.outW, c.outH, c.width, c.height, ScaleMode::Fill), c.area) << c.outW << "x" << c.outH;
  EXPECT_EQ(PreferredWindow(800, 600, 960), (ScreenArea{0, 0, 800, 600}));
}


// A host hands on input, or takes a screenshot, at many points of a
// program's run, often when the board's clock has not moved since the
// events of that moment ran and the program went on. The time a recording
// notes must bring a replay's event to the same point: here a program that
// draws one frame after each wait, with a picture taken as it next asks
// for input, and in the replay the capture must see as many frames drawn.
TEST(Recorder, APictureTakenAfterTheEventsOfItsMomentReplaysAtTheSamePoint) {
  struct Probe : Host {
    ClockKind Clock() const override { return ClockKind::Virtual; }
    void TextOutput(std::string_view, uint8_t) override {}
    void Pump() override {
      // lastNoted limits each frame to one note, should Pump run again before the count changes.
      // Without a recorder, as in the replay, Pump does nothing.
      if (recorder && *drawn % 3 == 2 && *drawn != lastNoted) {
        lastNoted = *drawn;
        recorder->NoteCapture("frame" + std::to_string(*drawn));
      }
    }
    Recorder* recorder = nullptr;
    const int* drawn = nullptr;
    int lastNoted = -1;
  };
  auto run = [](Board& board, int& drawn) {
    for (drawn = 0; drawn < 12;) {
      // The count goes up between Idle and TakeInput, so a note made in TakeInput sees a frame
      // drawn after the moment's events ran.
      board.Idle();
      ++drawn;
      board.TakeInput();
    }
  };
  testing::TempDir dir;
  const std::string path = (dir.path() / "rec.txt").string();
  std::string error;
  int drawn = 0;
  {
    Probe live;
    live.drawn = &drawn;
    auto recorder = Recorder::Create(path, {}, error);
    ASSERT_TRUE(recorder) << error;
    live.recorder = recorder.get();
    auto board = testing::MakeBoard({}, dir.str(), {}, &live);
    recorder->UseClock(board->sched);
    run(*board, drawn);
    ASSERT_TRUE(recorder->Finish());
  }
  Script script;
  ParseScript(dir.Read("rec.txt"), script);
  ASSERT_TRUE(script.skipped.empty());
  std::vector<std::string> seen;
  Probe quiet;
  auto board = testing::MakeBoard({}, dir.str(), {}, &quiet);
  // Event times count from switch-on, hence the added start. The lambda holds drawn by reference
  // and reads it when the event runs.
  for (const ScriptEvent& e : script.events)
    if (e.action == ScriptAction::Capture)
      board->sched.At(board->sched.SwitchedOnAt() + e.ns, [&] { seen.push_back("frame" + std::to_string(drawn)); });
  run(*board, drawn);
  // An event run together with those of its moment would come before ++drawn and give frame1 in
  // place of frame2.
  EXPECT_EQ(seen, (std::vector<std::string>{"frame2", "frame5", "frame8", "frame11"}));
}

TEST(Scheduler, InputAfterTheEventsOfNowIsNotedAfterThem) {
  Scheduler clock(ClockKind::Virtual, 1000);
  EXPECT_EQ(clock.InputTime(), 1000u);  // nothing has run yet
  clock.At(1500, [] {});
  clock.Advance(500);
  EXPECT_EQ(clock.InputTime(), 1500u);  // the event of this moment is still to run
  while (clock.RunOneDue()) {}
  // One nanosecond past the events already run, so a replay puts the input after them. The extra
  // does not add up: ten more give 1510, not 1511.
  EXPECT_EQ(clock.InputTime(), 1501u);
  clock.Advance(10);
  EXPECT_EQ(clock.InputTime(), 1510u);
}

}  // namespace
}  // namespace knuffix::platform::hosts
