/*
 * Records a run as a video by feeding ffmpeg child processes through pipes. Start launches the
 * encoder, each retrace writes one raw picture to it, and sound blocks gather in memory meanwhile.
 * Finish closes the pipe, waits for the encoder and, except for a GIF, runs ffmpeg a second time
 * to join the sound to the pictures. A failed write sets frames_ to -1, which stops further
 * pictures and makes Finish report the failure from the log.
 */
#include "platform/hosts/video_capture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/devices/vga.h"
#include "platform/hosts/captures.h"

extern char** environ;

namespace knuffix::platform::hosts {
namespace {

// The size test comes first, so the subtraction cannot wrap for a name shorter than the ending.
bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Starts `args` with its standard input on a new pipe (returned in
// `input`), its output and errors into `log`.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log, int& input, std::string& error) {
#ifdef __EMSCRIPTEN__
  (void)args, (void)log, (void)input;
  error = "no videos in the browser";
  return 0;
#else
  int pipeFds[2];
  // Close-on-exec keeps the write end out of the child: a child holding it would never see the end
  // of its own input. The copy made on descriptor 0 does not inherit the flag.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    error = std::string("no pipe: ") + std::strerror(errno);
    return 0;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
  // Appending lets the second ffmpeg run add to the log of the first. Output must be opened before
  // errors are pointed at it.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The result is the error number itself, so the message below uses it and not errno.
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[0]);
  // The parent's read end is closed by now, so once the child is gone a write fails instead of
  // filling a pipe that nobody reads.
  if (failed != 0) {
    ::close(pipeFds[1]);
    error = "cannot start ffmpeg: " + std::string(std::strerror(failed));
    return 0;
  }
  input = pipeFds[1];
  return pid;
#endif
}

// A pipe may take only part of the data, so this loops until all of it is gone. It blocks while
// the pipe is full, so a slow encoder holds up the caller.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Waits for the encoder; true when it ended well.
bool Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  // An encoder ended by a signal counts as failed, like one with a nonzero exit code.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string LastLine(const std::string& path) {
  std::ifstream in(path);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

// Raw video has no header: format, size and rate here must match the bytes OnRetrace writes, three
// per pixel.
std::vector<std::string> RawVideoInput() {
  return {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24",
          "-s", std::to_string(VideoCapture::kWidth) + "x" + std::to_string(VideoCapture::kHeight), "-r",
          std::to_string(VideoCapture::kFramesPerSecond), "-i", "pipe:0"};
}

}  // namespace

// `file` is set even when the answer is false: "video" becomes video.webm, and another name is
// passed on as it is.
bool VideoCapture::IsVideoName(const std::string& name, std::string& file) {
  if (name == "video") {
    file = "video.webm";
    return true;
  }
  file = name;
  return EndsWith(name, ".webm") || EndsWith(name, ".mp4") || EndsWith(name, ".gif");
}

bool VideoCapture::Start(const std::string& path, uint64_t nowNs, std::string& error) {
  if (Active()) {
    error = "a video is already being made";
    return false;
  }
  path_ = path;
  gif_ = EndsWith(path, ".gif");
  logPath_ = path + ".log";
  partPath_ = path + ".part.mkv";
  std::error_code ec;
  // Spawn appends to the log, so an old one could lend its last line to a new error.
  std::filesystem::remove(logPath_, ec);
  // An encoder that fails ends the video, not the run: a write to its pipe
  // then reports an error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args = RawVideoInput();
  if (gif_) {
    // For a README: 25 frames a second, 640 x 480, one palette for the whole.
    for (const char* a : {"-vf",
                          "fps=25,scale=640:480:flags=neighbor,split[a][b];[a]palettegen=stats_mode=full[p];"
                          "[b][p]paletteuse=dither=none",
                          "-loop", "0", "-f", "gif"})
      args.emplace_back(a);
    // A GIF has no sound to add, so the encoder writes the final file directly.
    args.push_back(path_);
  } else {
    // Sharp pixels at 1280 x 960; the sound joins in when the run ends.
    for (const char* a : {"-vf", "scale=1280:960:flags=neighbor", "-pix_fmt", "yuv420p"}) args.emplace_back(a);
    if (EndsWith(path, ".mp4")) {
      for (const char* a : {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18"}) args.emplace_back(a);
    } else {
      for (const char* a : {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1",
                            "-b:v", "0", "-crf", "30"})
        args.emplace_back(a);
    }
    args.push_back(partPath_);
  }
  encoder_ = Spawn(args, logPath_, frames_, error);
  if (!encoder_) return false;
  // Time zero for the sound: OnSound places its blocks relative to this.
  startNs_ = nowNs;
  frameCount_ = 0;
  audio_.clear();
  return true;
}

void VideoCapture::OnRetrace(const Vga& vga) {
  if (!Active() || frames_ < 0) return;
  frame_.assign(size_t(kWidth) * kHeight * 3, 0);  // a text screen shows black
  if (vga.IsGraphics()) {
    std::vector<uint8_t> rgb = vga.RenderRgb();
    if (vga.Width() == kWidth && vga.Height() == kHeight)
      frame_ = std::move(rgb);
    else
      frame_ = EnlargeSharp(rgb, vga.Width(), vga.Height(), kWidth, kHeight);
  }
  // Each picture must have exactly the announced size, or all later ones would be read shifted.
  if (!WriteAll(frames_, frame_.data(), frame_.size())) {
    ::close(frames_);
    frames_ = -1;  // the encoder gave up; Finish says why
    return;
  }
  // Counts only pictures written whole, as Finish derives the length of the sound from it.
  ++frameCount_;
}

void VideoCapture::OnSound(const uint8_t* samples, size_t count, uint32_t rate, uint64_t nowNs) {
  if (!Active() || gif_ || count == 0 || rate == 0) return;
  converter_.Convert(samples, count, rate, kAudioRate, converted_);
  // The block ends now: a pause of the card before it is silence.
  const uint64_t endFrame = (nowNs - startNs_) * kAudioRate / 1'000'000'000ull;
  // With endFrame 1000, a block of 200 and 500 samples stored, silence (0x80 in unsigned 8-bit
  // sound) fills up to 800 and the block then ends at 1000. If 800 or more are stored, the block
  // is just appended. The first test keeps the subtraction from wrapping.
  if (endFrame > converted_.size() && audio_.size() < endFrame - converted_.size())
    audio_.resize(endFrame - converted_.size(), 0x80);
  audio_.insert(audio_.end(), converted_.begin(), converted_.end());
}

bool VideoCapture::Finish(uint64_t nowNs, std::string& error) {
  (void)nowNs;
  if (!Active()) return true;
  const bool written = frames_ >= 0;
  // Closing the pipe is the encoder's end of input; waiting for it before that would never return.
  if (frames_ >= 0) ::close(frames_);
  frames_ = -1;
  const bool encoded = Reap(encoder_);
  // Cleared so that the destructor does not wait for the same process again.
  encoder_ = 0;
  std::error_code ec;
  if (!written || !encoded) {
    error = "ffmpeg could not write " + path_ + ": " + LastLine(logPath_);
    std::filesystem::remove(partPath_, ec);
    return false;
  }
  if (!gif_) {
    // The sound as long as the frames are, into the finished file.
    audio_.resize(size_t(frameCount_ * kAudioRate / kFramesPerSecond), 0x80);
    // Input 0 is the silent video, copied without encoding it again; input 1 is the sound from the
    // pipe, raw and so described by format, rate and channel count.
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", partPath_,
                                     "-f", "u8", "-ar", std::to_string(kAudioRate), "-ac", "1", "-i", "pipe:0",
                                     "-map", "0:v", "-map", "1:a", "-c:v", "copy"};
    if (EndsWith(path_, ".mp4")) {
      for (const char* a : {"-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart"}) args.emplace_back(a);
    } else {
      for (const char* a : {"-c:a", "libopus", "-b:a", "96k"}) args.emplace_back(a);
    }
    args.push_back(path_);
    int sound = -1;
    const pid_t muxer = Spawn(args, logPath_, sound, error);
    if (!muxer) return false;
    // As with the pictures: feed, close, then wait.
    const bool fed = WriteAll(sound, audio_.data(), audio_.size());
    ::close(sound);
    const bool muxed = Reap(muxer);
    std::filesystem::remove(partPath_, ec);
    if (!fed || !muxed) {
      error = "ffmpeg could not write " + path_ + ": " + LastLine(logPath_);
      return false;
    }
  }
  // Only a success removes the log; after a failed encoding or joining it stays for a closer look.
  std::filesystem::remove(logPath_, ec);
  return true;
}

// Ends a recording that Finish never saw: the pipe closes first so the encoder can stop, then it
// is waited for so no zombie remains. No sound is joined.
VideoCapture::~VideoCapture() {
  if (frames_ >= 0) ::close(frames_);
  if (encoder_ > 0) Reap(encoder_);
}

}  // namespace knuffix::platform::hosts
