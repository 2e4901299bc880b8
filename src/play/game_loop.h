// One game: 900 frames in which rats appear, then 90 in which the rats on
// the field finish their visits, then the result screen. Each frame draws
// the animated background, the field, the weapons, the hit counter, the
// scythe charges and the time bar, paced by the fast timer; the keyboard
// pauses (space), aborts (Esc) or takes the five-letter code.
#pragma once
#include <cstdint>
#include <string_view>

#include "graphics/graphics.h"
#include "input/timer.h"
#include "platform/pc/board.h"
#include "play/background.h"
#include "play/field.h"
#include "play/result_screen.h"
#include "play/weapons.h"
#include "shell/resources.h"
#include "shell/settings.h"
#include "sound/sound.h"

namespace knuffix::play {

class GameLoop {
 public:
  static constexpr int32_t kGameLength = 30 * 30;
  static constexpr int16_t kOverFrames = 90;      // frames played after the time ran out
  static constexpr int32_t kSecondTicks = 1819;   // a window longer than this is one second
  static constexpr int32_t kBonusKills = 3;       // hammer kills in one window for a charge
  static constexpr std::string_view kCode = "QUMZT";

  GameLoop(platform::Board& board, graphics::Graphics& graphics, sound::Sound& sound, input::Timer& timer,
           Playfield& field, Weapons& weapons, ResultScreen& resultScreen, Background& background,
           const shell::Resources& resources, const shell::Settings& settings);

  // Plays one game; returns after Esc (without a result screen), after the
  // result screen, or at once on a quit request.
  void RunGame();

  // The parts of a game, in the order RunGame calls them.
  void StartGame();
  void RunFrame();
  bool Running() const;
  void EndGame();

  void DrawHitCounter();
  // The keyboard at the end of a frame: pause, abort, the code's letters.
  void ReadKeyboard();

  int32_t gameLength = kGameLength;
  int32_t timeLeft = 0;
  int32_t timeFraction = 1000;
  bool timeOver = false;
  int16_t overCountdown = 0;
  bool gameOver = false;
  int32_t secondTicks = 0;
  uint8_t lastKey = 0;
  // The background's animation runs on across games: set at start-up only.
  uint16_t bgFrame = 0;
  uint16_t bgTick = 0;

 private:
  void CloseSecondWindow();
  void DrawCharges();
  void DrawTimeBar();
  void AdvanceTime();
  void AnimateBackground();
  void HandleKey(uint8_t k);
  void TakeCodeLetter(uint8_t k);

  platform::Board& board_;
  graphics::Graphics& graphics_;
  sound::Sound& sound_;
  input::Timer& timer_;
  Playfield& field_;
  Weapons& weapons_;
  ResultScreen& resultScreen_;
  Background& background_;
  const shell::Resources& resources_;
  const shell::Settings& settings_;
};

}  // namespace knuffix::play
