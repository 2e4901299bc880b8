// The screen over the last game picture, tinted red: the pause screen
// (space during a game) and the screens of a won and a lost game, with the
// game's three numbers and a remark on how well the player did. A game won
// with at least 90 % of the rats hit is followed by the outro movie and its
// sounds.
#pragma once
#include <cstdint>
#include <string_view>

#include "graphics/graphics.h"
#include "input/mouse.h"
#include "input/timer.h"
#include "movie/movie_player.h"
#include "platform/pc/board.h"
#include "play/background.h"
#include "play/field.h"
#include "shell/resources.h"
#include "shell/settings.h"
#include "sound/sound.h"

namespace knuffix::play {

enum class ResultKind : uint8_t { Pause = 0, Won = 1, Lost = 2 };

class ResultScreen {
 public:
  static constexpr int32_t kOutroPercent = 90;
  static constexpr uint16_t kKeyGuardTicks = 400;    // keys of the game's last moments are swallowed
  static constexpr uint16_t kOutroPauseTicks = 1000;  // black screen before the outro
  static constexpr uint16_t kOutroFrameTicks = 100;   // about 18 outro frames a second

  ResultScreen(platform::Board& board, graphics::Graphics& graphics, sound::Sound& sound, input::Mouse& mouse,
               input::Timer& timer, movie::MoviePlayer& movie, Background& background, Playfield& field,
               const shell::Resources& resources, const shell::Settings& settings);

  // Draws the screen over the frame buffer's picture, shows it, waits for a
  // click or a key, and for a game won with at least 90 % plays the outro.
  void ShowResultScreen(ResultKind kind);
  // The text centred on the screen's width, over a shadow in colour 0.
  void DrawCentredText(int16_t y, std::string_view text);

  // The remark under the numbers (code page 437).
  static std::string_view Remark(ResultKind kind, int32_t percentHit, int32_t minPercent);
  static std::string_view Title(ResultKind kind);

  uint8_t resultKey = 0;  // the last key read on this screen, 0 until one is

 private:
  void DrawNumbers();
  // Reads every key for a moment without any other effect.
  void SwallowKeys();
  // A click (press seen here, then the release), a key, or a quit request.
  void WaitForClickOrKey();
  // Reads a key, an extended key's second byte in its place.
  uint8_t ReadKeyCode();
  void PlayOutro();
  void PlayOutroSounds(int frame);
  void Play(int sample, uint8_t priority, uint8_t channel, bool loop = false);

  platform::Board& board_;
  graphics::Graphics& graphics_;
  sound::Sound& sound_;
  input::Mouse& mouse_;
  input::Timer& timer_;
  movie::MoviePlayer& movie_;
  Background& background_;
  Playfield& field_;
  const shell::Resources& resources_;
  const shell::Settings& settings_;
};

}  // namespace knuffix::play
