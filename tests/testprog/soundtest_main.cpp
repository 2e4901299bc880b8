// soundtest: starts the sound module on the card BLASTER names, as the
// game does, and plays one VOC file once.
//
// Prints "begin MS" first (the board time when the program starts).
// Parameters: FILE=name (the VOC file), WAIT=ms before it is played
// (default 200), AFTER=ms it is given to play (default 1000), VOLUME=n
// (channel volume, default 64), MASTER=n (default 64). Prints, on stdout,
// "start MS" (board time of the first block at the game's rate) and
// "play MS" (board time of PlaySample), so a test can place the sample in
// what the host played.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "flatmem/flat_memory.h"
#include "platform/hosts/program.h"
#include "sound/detection.h"
#include "sound/sound.h"

namespace {

using namespace knuffix;

std::string Parameter(const platform::Board& board, const std::string& name, std::string fallback) {
  for (const std::string& p : board.dos.Params())
    if (p.rfind(name + "=", 0) == 0) return p.substr(name.size() + 1);
  return fallback;
}

uint32_t Number(const platform::Board& board, const std::string& name, uint32_t fallback) {
  try {
    return uint32_t(std::stoul(Parameter(board, name, std::to_string(fallback))));
  } catch (const std::logic_error&) {
    return fallback;
  }
}

void WaitMs(platform::Board& board, uint64_t ms) {
  uint64_t end = board.Now() + ms * platform::Scheduler::kMs;
  auto wake = board.sched.At(end, [] {});
  while (board.Now() < end) board.IdleUntil(end);
  board.sched.Cancel(wake);
}

std::string Ms(uint64_t ns) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", double(ns) / 1e6);
  return text;
}

void Body(platform::Board& board) {
  board.crt.WriteLn("begin " + Ms(board.Now()));
  flatmem::FlatMemory flat(board);
  sound::Sound sound(board, flat);
  sound::SoundBlasterDetection detection(board);
  flat.InitXms();
  sound.InitSoundModule();
  flat.InitFlatMemory(5500);
  uint16_t port = 0;
  uint8_t irq = 0, dma = 0;
  std::string portText;
  if (!detection.ParseBlaster(port, irq, dma, portText, 10) || !sound.InitSound(port, irq, dma)) {
    board.crt.WriteLn("no card");
    flat.ShutdownFlatMemory();
    board.Halt(0);
  }
  sound.SetTimeConstant(211);
  sound.SetMasterVolume(uint8_t(Number(board, "MASTER", 64)));
  sound::Sample sample;
  sound.LoadSample(Parameter(board, "FILE", "sample.voc"), sample);
  if (sound.soundError != 0) {
    board.crt.WriteLn("load error " + std::to_string(sound.soundError));
    flat.ShutdownFlatMemory();
    board.Halt(0);
  }
  // The first interrupt sends the first block at the game's rate.
  uint64_t giveUp = board.Now() + 1000 * platform::Scheduler::kMs;
  while (board.soundBlaster && board.soundBlaster->BlocksStarted() < 2 && board.Now() < giveUp)
    board.Idle();
  board.crt.WriteLn("start " + Ms(board.Now()));
  WaitMs(board, Number(board, "WAIT", 200));
  board.crt.WriteLn("play " + Ms(board.Now()));
  sound.PlaySample(sample, 0, uint8_t(Number(board, "VOLUME", 64)), 4, false);
  WaitMs(board, Number(board, "AFTER", 1000));
  flat.ShutdownFlatMemory();
}

}  // namespace

int main(int argc, char** argv) { return platform::RunProgram({"soundtest"}, argc, argv, Body); }
