// The game-play modules and their shared state, owned together: the random
// generator, the turning background with the fades, the field, the weapons,
// the result screen and the game loop. The program object builds one and
// calls InitGameState once at the end of its start-up.
#pragma once
#include "graphics/graphics.h"
#include "input/mouse.h"
#include "input/timer.h"
#include "movie/movie_player.h"
#include "platform/pc/board.h"
#include "play/background.h"
#include "play/field.h"
#include "play/game_loop.h"
#include "play/random.h"
#include "play/result_screen.h"
#include "play/weapons.h"
#include "shell/resources.h"
#include "shell/settings.h"
#include "sound/sound.h"

namespace knuffix::play {

class Game {
 public:
  Game(platform::Board& board, graphics::Graphics& graphics, sound::Sound& sound, input::Mouse& mouse,
       input::Timer& timer, movie::MoviePlayer& movie, const shell::Resources& resources,
       const shell::Settings& settings);

  // The state before the first menu: empty rat slots, the generator seeded
  // from the board's clock (the virtual clock in headless runs, so a script
  // replays exactly), the hole tables, zero counters, the background's
  // animation at its start, the fades starting from the pictures' palette,
  // the weapons at rest, the sine tables.
  void InitGameState();

  RandomGenerator random;
  Background background;
  Playfield field;
  Weapons weapons;
  ResultScreen resultScreen;
  GameLoop gameLoop;

 private:
  platform::Board& board_;
  graphics::Graphics& graphics_;
};

}  // namespace knuffix::play
