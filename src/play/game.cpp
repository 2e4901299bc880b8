/*
 * Wires the play modules together and sets their common starting state. Members are built in the
 * order the class declares them, so the field exists before the weapons, result screen and loop
 * that take a reference to it.
 */
#include "play/game.h"

namespace knuffix::play {

Game::Game(platform::Board& board, graphics::Graphics& graphics, sound::Sound& sound, input::Mouse& mouse,
           input::Timer& timer, movie::MoviePlayer& movie, const shell::Resources& resources,
           const shell::Settings& settings)
    : background(board, graphics),
      field(graphics, sound, random, resources, settings),
      weapons(field, mouse, graphics, sound, resources),
      resultScreen(board, graphics, sound, mouse, timer, movie, background, field, resources, settings),
      gameLoop(board, graphics, sound, timer, field, weapons, resultScreen, background, resources, settings),
      board_(board),
      graphics_(graphics) {}

void Game::InitGameState() {
  field.EmptyRatSlots();
  uint64_t now = board_.Now();
  // Folds the high half of the nanosecond clock into the low half, so both affect the 32-bit seed.
  random.Seed(uint32_t(now ^ (now >> 32)));
  field.cheatBuffer.clear();
  field.InitPlayfieldTables();
  field.ratsHit = 0;
  field.ratsTotal = 0;
  field.percentHit = 0;
  gameLoop.bgFrame = 0;
  gameLoop.bgTick = 0;
  // Copies the palette as it stands, so the pictures' palette must be loaded by now.
  background.fadePalette = graphics_.paletteArray;
  gameLoop.gameLength = GameLoop::kGameLength;
  weapons.ResetHammer();
  weapons.ResetScythe();
  weapons.scytheCharges = 0;
  background.BuildSineTables();
}

}  // namespace knuffix::play
