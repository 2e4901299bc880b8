// The game-play modules on a board with the virtual clock, in mode 13h,
// with small pictures of known colours and sizes, and samples that differ
// only in their addresses, so that a test can tell which one a channel took.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flatmem/flat_memory.h"
#include "graphics/graphics.h"
#include "input/mouse.h"
#include "input/timer.h"
#include "movie/movie_player.h"
#include "play/background.h"
#include "play/field.h"
#include "play/game.h"
#include "play/game_loop.h"
#include "play/random.h"
#include "play/result_screen.h"
#include "play/weapons.h"
#include "shell/resources.h"
#include "shell/settings.h"
#include "sound/sound.h"
#include "support/test_board.h"

namespace knuffix::play::test {

class PlayTest : public ::testing::Test {
 public:
  static constexpr uint32_t kPoolBytes = 4 * 1024 * 1024;
  static constexpr uint32_t kSampleBase = 0x200000;  // never mixed: the card is not started
  static constexpr uint32_t kSampleStride = 0x1000;

  // `cDrive`: the folder of drive C:, the current directory (a temporary
  // folder when empty).
  explicit PlayTest(const std::string& cDrive = {})
      : board(knuffix::testing::MakeBoard({}, cDrive)),
        flat(*board),
        graphics(*board, flat),
        timer(*board),
        mouse(*board),
        sound(*board, flat),
        movie(*board),
        play(*board, graphics, sound, mouse, timer, movie, resources, settings) {
    flat.SetUpPool(platform::Memory::kXmsStart, platform::Memory::kXmsStart + kPoolBytes);
    graphics.InitGraphics();
    graphics.SetGraphMode(0x13);
    for (size_t i = 0; i < resources.samples.size(); ++i)
      resources.samples[i] = sound::Sample{uint32_t(kSampleBase + i * kSampleStride), 1000, 211, false};
    mouse.ResetMouse();
    field.InitPlayfieldTables();
    random.Seed(12345);
  }

  // A w x h picture of one colour.
  graphics::Picture Solid(uint16_t w, uint16_t h, uint8_t colour) {
    graphics::Picture p{w, h, 0};
    EXPECT_TRUE(flat.AllocFlat(p.data, uint32_t(w) * h));
    std::vector<uint8_t> px(size_t(w) * h, colour);
    board->mem.WriteBlock(p.data, px.data(), px.size());
    return p;
  }

  uint8_t Pixel(int x, int y) const {
    return board->mem.Read8(graphics.frameBuffer + uint32_t(y) * graphics.screenWidth + uint32_t(x));
  }

  // The sample index a channel plays, or -1 when it is free.
  int ChannelSample(int channel) const {
    const sound::Channel& c = sound.channels[size_t(channel)];
    if (c.free) return -1;
    return int((c.address - kSampleBase) / kSampleStride);
  }
  // Every sample index playing, in channel order.
  std::vector<int> Playing() const {
    std::vector<int> out;
    for (int c = 0; c < 4; ++c)
      if (ChannelSample(c) >= 0) out.push_back(ChannelSample(c));
    return out;
  }
  void FreeChannels() {
    for (auto& c : sound.channels) c.free = true;
  }

  void PressKey(uint8_t character, uint8_t scan = 0) { board->keyboard.Push(scan, character); }
  void MoveMouse(int x, int y) { board->mouse.HostMoveTo(x, y); }
  static constexpr int kLeft = 0, kRight = 1;  // the driver's button numbers
  void Button(int button, bool down) { board->mouse.HostButton(button, down); }

  std::unique_ptr<platform::Board> board;
  flatmem::FlatMemory flat;
  graphics::Graphics graphics;
  input::Timer timer;
  input::Mouse mouse;
  sound::Sound sound;
  movie::MoviePlayer movie;
  shell::Resources resources;
  shell::Settings settings;
  Game play;
  RandomGenerator& random = play.random;
  Playfield& field = play.field;
  Weapons& weapons = play.weapons;
  Background& background = play.background;
  ResultScreen& resultScreen = play.resultScreen;
  GameLoop& game = play.gameLoop;
};

}  // namespace knuffix::play::test
