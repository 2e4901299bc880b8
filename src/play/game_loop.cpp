/*
 * Plays one game, from resetting the shared playfield and weapons to the result screen. RunGame
 * repeats RunFrame until Running refuses. A frame draws the field, takes the player's input, waits
 * out its ticks, settles the clocks and reads the keyboard last. The steps talk through fields:
 * the clocks set timeOver and later gameOver, the keyboard sets lastKey, and Running checks the
 * outcome. Input comes before the hit counter and the second window, so both work with the state
 * it leaves.
 */
#include "play/game_loop.h"

#include <cstdlib>
#include <string>

#include "play/game_numbers.h"
#include "play/keys.h"
#include "play/real.h"

namespace knuffix::play {

namespace {

constexpr uint8_t kFullVolume = 64;
constexpr uint8_t kFadeStep = 5;
constexpr uint16_t kBackgroundPictures = 4;
constexpr uint16_t kTicksPerBackground = 3;
constexpr int16_t kCounterX = 5;
constexpr int16_t kCounterY = 175;
constexpr size_t kMinusSign = 10;
constexpr int16_t kChargeIconX = 256;
constexpr int16_t kChargeIconY = 160;
constexpr int16_t kChargeTextX = 255;
constexpr int16_t kChargeTextY = 185;

}  // namespace

GameLoop::GameLoop(platform::Board& board, graphics::Graphics& graphics, sound::Sound& sound, input::Timer& timer,
                   Playfield& field, Weapons& weapons, ResultScreen& resultScreen, Background& background,
                   const shell::Resources& resources, const shell::Settings& settings)
    : board_(board),
      graphics_(graphics),
      sound_(sound),
      timer_(timer),
      field_(field),
      weapons_(weapons),
      resultScreen_(resultScreen),
      background_(background),
      resources_(resources),
      settings_(settings) {}

void GameLoop::RunGame() {
  StartGame();
  do {
    RunFrame();
  } while (Running());
  EndGame();
}

void GameLoop::StartGame() {
  timeFraction = 1000;
  timeLeft = gameLength;
  gameOver = false;
  timeOver = false;
  secondTicks = 0;
  field_.EmptyRatSlots();
  field_.bloodLevel.fill(0);
  field_.percentHit = 0;
  field_.ratsHit = 0;
  field_.ratsTotal = 0;
  // hitsThisSecond runs on: the last unfinished second of the previous
  // game counts in the first window of this one.
  weapons_.scytheCharges = 0;
  weapons_.scytheActive = false;
  weapons_.ResetHammer();
  // Keys left waiting from the menu would otherwise pause, abort or feed the code in the first
  // frame.
  FlushKeyboard(board_.crt);
}

bool GameLoop::Running() const { return lastKey != kKeyEsc && !gameOver && !board_.QuitRequested(); }

void GameLoop::RunFrame() {
  timer_.ResetTicks();
  graphics_.DrawPicture(0, 0, resources_.bgPictures[bgFrame]);
  field_.DrawField(weapons_.mouseX, weapons_.mouseY);  // the mouse of the previous frame
  field_.AdvanceRats();
  if (!timeOver) field_.SpawnRat();
  weapons_.HandlePlayerInput();
  DrawHitCounter();
  timer_.WaitTicks(settings_.frameTicks);

  // Only the ticks up to the end of the wait count toward the second.
  secondTicks += timer_.timerTicks;
  if (secondTicks > kSecondTicks) CloseSecondWindow();
  DrawCharges();
  AdvanceTime();
  DrawTimeBar();
  if (timeOver) {
    if (overCountdown > 0)
      --overCountdown;
    else
      gameOver = true;
  }
  background_.FadePaletteToPicture(kFadeStep);
  graphics_.ShowFrame();
  AnimateBackground();
  ReadKeyboard();
}

// Ends a window once more than 1819 ticks have gathered. At exactly 60 ticks a frame that is the
// 31st frame: 30 give 1800, 31 give 1860. The surplus ticks are dropped, not carried over.
void GameLoop::CloseSecondWindow() {
  secondTicks = 0;
  if (field_.hitsThisSecond >= kBonusKills) {
    sound_.PlaySample(resources_.samples[shell::kLache3], 255, kFullVolume, sound::Sound::kAnyChannel, false);
    // Unlimited charges stay unlimited until the game ends.
    if (weapons_.scytheCharges != Weapons::kUnlimitedCharges) ++weapons_.scytheCharges;
  }
  field_.hitsThisSecond = 0;
}

void GameLoop::DrawCharges() {
  if (weapons_.scytheCharges <= 0) return;  // none left, or unlimited (-1): nothing shown
  graphics_.DrawSprite(kChargeIconX, kChargeIconY, resources_.chargeIcon);
  graphics_.DrawText(kChargeTextX, kChargeTextY, std::to_string(weapons_.scytheCharges) + "x", field_.textColour);
}

// From 900, timeLeft reaches 0 in the 900th call, and the next call sets timeOver. RunFrame takes
// the first step off the countdown in that same frame, so 90 becomes 89 at once and gameOver
// follows 90 frames later.
void GameLoop::AdvanceTime() {
  if (timeOver) return;
  if (timeLeft > 0) {
    --timeLeft;
  } else {
    timeOver = true;
    overCountdown = kOverFrames;
  }
}

void GameLoop::DrawTimeBar() {
  // With half the time left, 450 * 1000 / 900 gives 500 thousandths and 158 pixels, so the bar
  // runs from column 2 to 160; a full one ends at 318.
  timeFraction = numbers::TimeFraction<Real>(timeLeft, gameLength);
  int32_t w = numbers::TimeBarWidth<Real>(timeFraction);
  graphics_.ShadeBar(2, 2, int16_t(w + 2), 12);
}

void GameLoop::AnimateBackground() {
  if (++bgTick < kTicksPerBackground) return;
  bgTick = 0;
  if (++bgFrame >= kBackgroundPictures) bgFrame = 0;
}

void GameLoop::ReadKeyboard() {
  platform::Crt& crt = board_.crt;
  if (!crt.KeyPressed()) return;
  HandleKey(crt.ReadKey());
}

void GameLoop::HandleKey(uint8_t k) {
  platform::Crt& crt = board_.crt;
  lastKey = k;
  // An extended key leaves its second byte in lastKey. Neither it nor space touches the code typed
  // so far.
  if (k == kKeyExtended) {
    lastKey = crt.ReadKey();
    return;
  }
  if (k == kKeySpace) {
    resultScreen_.ShowResultScreen(ResultKind::Pause);
    return;
  }
  TakeCodeLetter(k);
  FlushKeyboard(crt);
}

void GameLoop::TakeCodeLetter(uint8_t k) {
  std::string& buffer = field_.cheatBuffer;
  buffer += char(k >= 'a' && k <= 'z' ? k - 'a' + 'A' : k);
  size_t n = buffer.size();
  // The length test comes first, so kCode is not indexed past its end. A wrong letter clears the
  // buffer and is not kept as a new start: Q, Q, U, M, Z, T does not match.
  if (n > kCode.size() || buffer[n - 1] != kCode[n - 1]) {
    buffer.clear();
  } else if (buffer == kCode) {
    weapons_.scytheCharges = Weapons::kUnlimitedCharges;
    buffer.clear();
  }
}

void GameLoop::EndGame() {
  if (lastKey == kKeyEsc || board_.QuitRequested()) return;  // the game counts for nothing
  FlushKeyboard(board_.crt);
  field_.percentHit = field_.PercentHit();
  resultScreen_.ShowResultScreen(field_.percentHit >= settings_.minPercent ? ResultKind::Won : ResultKind::Lost);
}

void GameLoop::DrawHitCounter() {
  const auto& digits = resources_.digitPictures;
  int16_t x = kCounterX;
  if (field_.ratsHit < 0) {
    graphics_.DrawSprite(x, kCounterY, digits[kMinusSign]);
    x = int16_t(x + digits[kMinusSign].width);
  }
  // Widening to 64 bits first keeps the absolute value of the lowest 32-bit number representable.
  for (char c : std::to_string(std::llabs(int64_t(field_.ratsHit)))) {
    const graphics::Picture& digit = digits[size_t(c - '0')];
    graphics_.DrawSprite(x, kCounterY, digit);
    x = int16_t(x + digit.width);
  }
}

}  // namespace knuffix::play
