// Replays made into videos through ffmpeg (`capture video.webm`, `.mp4`,
// `.gif` in a headless script): decoded again with ffprobe, each has a
// frame for every retrace of the board's time, and the sound beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "e2e/run.h"
#include "support/test_board.h"

namespace knuffix::e2e {
namespace {

namespace fs = std::filesystem;

std::string Output(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

struct Probe {
  long videoFrames = -1;
  bool audio = false;
  double duration = -1;  // seconds, of the whole file
};

Probe ProbeVideo(const std::string& file) {
  Probe p;
  std::istringstream lines(Output("ffprobe -v error -count_frames -show_entries stream=codec_type,nb_read_frames "
                                  "-show_entries format=duration -of default=nw=1 '" + file + "'"));
  std::string line, type;
  while (std::getline(lines, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "codec_type") type = value, p.audio = p.audio || value == "audio";
    if (key == "nb_read_frames" && type == "video") p.videoFrames = std::stol(value);
    if (key == "duration") p.duration = std::stod(value);
  }
  return p;
}

// The root mean square of the file's sound, 16-bit, 0 for silence.
double SoundLevel(const std::string& file) {
  const std::string pcm = Output("ffmpeg -v error -i '" + file + "' -vn -f s16le -ac 1 -ar 8000 -");
  double sum = 0;
  const size_t n = pcm.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    const int16_t s = int16_t(uint8_t(pcm[2 * i]) | uint8_t(pcm[2 * i + 1]) << 8);
    sum += double(s) * s;
  }
  return n ? std::sqrt(sum / double(n)) : 0;
}

TEST(Video, AGameReplayedIntoEachFormat) {
  if (!fs::exists("/usr/bin/ffmpeg") || !fs::exists("/usr/bin/ffprobe")) GTEST_SKIP() << "no ffmpeg";
  // The menu, a game and two blows on holes, ended by the limit at 4 s of
  // the board's time.
  const std::string script =
      "0 capture video.EXT\n100 key esc\n1500 key enter\n2000 move 160 120\n2100 press left\n2200 release left\n"
      "2600 move 100 150\n2700 press left\n2800 release left\n";
  constexpr double kSeconds = 4.0, kFrame = 1.0 / 70;
  for (const std::string ext : {"webm", "mp4", "gif"}) {
    SCOPED_TRACE(ext);
    testing::TempDir dir;
    for (const char* d : {"GRAPHICS", "SOUNDS", "MOVIE"}) fs::create_directory_symlink(fs::path(KNUFFIX_GAME_DIR) / d, dir.path() / d);
    std::string text = script;
    text.replace(text.find("EXT"), 3, ext);
    dir.Write("script.txt", text);
    RunOptions o;
    o.cwd = dir.str();
    o.unset = {"BLASTER", "KNUFFIX_MACHINE"};
    o.env = {{"KNUFFIX_INPUT", "script.txt"}, {"KNUFFIX_CAPTURE", "cap"}, {"KNUFFIX_LIMIT", "4"}};
    const RunResult run = e2e::Run(KNUFFIX_KNUFFIX_BIN, o);
    EXPECT_EQ(run.exitCode, 124) << run.err;
    const std::string file = (dir.path() / "cap" / ("video." + ext)).string();
    ASSERT_TRUE(fs::exists(file)) << run.err;
    EXPECT_FALSE(fs::exists(file + ".part.mkv"));
    const Probe p = ProbeVideo(file);
    if (ext == "gif") {
      EXPECT_NEAR(double(p.videoFrames), kSeconds * 25, 1.0);
      EXPECT_FALSE(p.audio);
      continue;
    }
    EXPECT_NEAR(double(p.videoFrames) * kFrame, kSeconds, kFrame);
    EXPECT_NEAR(p.duration, kSeconds, kFrame);
    ASSERT_TRUE(p.audio);
    EXPECT_GT(SoundLevel(file), 300.0) << "the blows' knocks";
  }
}

}  // namespace
}  // namespace knuffix::e2e
