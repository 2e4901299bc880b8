/*
 * Draws the pause, win or loss screen over the current frame and holds the program until a click,
 * a key or a quit request. ShowResultScreen refreshes the hit percentage first, because the
 * numbers, the remark and the choice between hint and outro depend on it. After a game,
 * SwallowKeys runs before the wait; a pause skips it. resultKey links the waiting to the outro:
 * the last key read on the screen is still there when the movie loop tests for Esc.
 */
#include "play/result_screen.h"

#include <cstdlib>
#include <string>

#include "platform/dos/cp437.h"
#include "play/keys.h"
#include "play/layout.h"

namespace knuffix::play {

using platform::operator""_cp;

namespace {

constexpr uint8_t kFullVolume = 64;
constexpr uint8_t kShadowColour = 0;
constexpr int16_t kTitleY = 25;
constexpr int16_t kTotalY = 70;
constexpr int16_t kPercentY = 90;
constexpr int16_t kNeededY = 110;
constexpr int16_t kRemarkY = 145;
constexpr int16_t kHintY1 = 180;
constexpr int16_t kHintY2 = 188;
constexpr int32_t kCloseCall = 5;    // a loss by at most this much was close
constexpr int32_t kFarBehind = 40;  // a loss by this much or more
constexpr uint16_t kMovieLineWidth = 320;
constexpr int16_t kMovieY = 20;
constexpr platform::FarPtr kVideoMemory{0xA000, 0x0000};

}  // namespace

ResultScreen::ResultScreen(platform::Board& board, graphics::Graphics& graphics, sound::Sound& sound,
                           input::Mouse& mouse, input::Timer& timer, movie::MoviePlayer& movie, Background& background,
                           Playfield& field, const shell::Resources& resources, const shell::Settings& settings)
    : board_(board),
      graphics_(graphics),
      sound_(sound),
      mouse_(mouse),
      timer_(timer),
      movie_(movie),
      background_(background),
      field_(field),
      resources_(resources),
      settings_(settings) {}

std::string_view ResultScreen::Title(ResultKind kind) {
  switch (kind) {
    case ResultKind::Pause:
      return "PAUSE";
    case ResultKind::Won:
      return "GEWONNEN!";
    case ResultKind::Lost:
      break;
  }
  return "VERLOREN!";
}

std::string_view ResultScreen::Remark(ResultKind kind, int32_t percentHit, int32_t minPercent) {
  // Static, so the returned views stay valid after the call.
  static constexpr auto kPoor = "MEIN GOTT, BIST DU SCHLECHT!"_cp;
  static constexpr auto kHonour = "VOLLER EHRE!"_cp;
  static constexpr auto kPractice = "ÜBUNG MACHT DEN MEISTER, NICHT WAHR?"_cp;
  static constexpr auto kClose = "SCHADE, WAS? DAS WAR KNAPP!"_cp;
  static constexpr auto kNoChance = "GIB LOOSERN KEINE CHANCE!"_cp;
  static constexpr auto kAwful = "HOLY SHIT! DAS IST ÜBEL!"_cp;
  static constexpr auto kTrain = "ÜBEN! ÜBEN! ÜBEN!"_cp;
  static constexpr auto kHero = "MANN, BIST DU EIN HELD!"_cp;
  switch (kind) {
    case ResultKind::Pause:
      if (percentHit <= 0) return kPoor;
      if (percentHit >= minPercent) return kHonour;
      return kPractice;
    case ResultKind::Lost: {
      // 64-bit, so that a settings value far out of range cannot overflow.
      int64_t d = std::llabs(int64_t(minPercent) - percentHit);
      if (d <= kCloseCall) return kClose;
      if (d >= kFarBehind && percentHit > 0) return kNoChance;
      if (percentHit <= 0) return kAwful;
      return kTrain;
    }
    case ResultKind::Won:
      break;
  }
  return kHero;
}

void ResultScreen::DrawCentredText(int16_t y, std::string_view text) {
  // The width comes from the font selected at the moment, so callers select the font first. A text
  // 100 wide starts at column 109, and its shadow goes down before it, one pixel right and below.
  int16_t x = CentreOffset(0, 319, int16_t(graphics_.TextWidth(text)));
  graphics_.DrawText(int16_t(x + 1), int16_t(y + 1), text, kShadowColour);
  graphics_.DrawText(x, y, text, field_.textColour);
}

void ResultScreen::DrawNumbers() {
  DrawCentredText(kTotalY, "RATTEN INSGESAMT: " + std::to_string(field_.ratsTotal));
  DrawCentredText(kPercentY, "DAVON PLATTGEHAUEN: " + std::to_string(field_.percentHit) + "%");
  DrawCentredText(kNeededY, std::string("BENÖTIGT: "_cp) + std::to_string(settings_.minPercent) + "%");
}

void ResultScreen::ShowResultScreen(ResultKind kind) {
  // Only a key read on this screen counts: an Esc that closed an earlier
  // screen must not cut this one's outro short.
  resultKey = 0;
  graphics_.ShadeBar(0, 0, 319, 199);
  // A pause comes in the middle of a game, before EndGame has stored a percentage, so it is worked
  // out here.
  field_.percentHit = field_.PercentHit();
  graphics_.SelectFont(resources_.titleFont);
  DrawCentredText(kTitleY, Title(kind));
  graphics_.SelectFont(resources_.textFont);
  DrawNumbers();
  // A win gets either this hint or, once the screen is closed, the outro, never both.
  if (kind == ResultKind::Won && field_.percentHit < kOutroPercent) {
    DrawCentredText(kHintY1, "VERSUCH DOCH MAL, 90% DER RATTEN ZU");
    DrawCentredText(kHintY2, "TÖTEN. DANN GIBT ES EINE ÜBERRASCHUNG!"_cp);
  }
  DrawCentredText(kRemarkY, Remark(kind, field_.percentHit, settings_.minPercent));
  graphics_.ShowFrame();

  if (kind != ResultKind::Pause) SwallowKeys();
  WaitForClickOrKey();
  if (kind == ResultKind::Won && field_.percentHit >= kOutroPercent) PlayOutro();
}

uint8_t ResultScreen::ReadKeyCode() {
  platform::Crt& crt = board_.crt;
  uint8_t k = crt.ReadKey();
  // Both bytes of an extended key are taken, so that the second is not read as a key of its own: 0
  // followed by 72 returns 72.
  return k == 0 ? crt.ReadKey() : k;
}

// Keys still being hammered when the game ends would close the screen unread. For the guard time
// they are taken but only noted in resultKey; an Esc noted here still skips the movie if a click
// then closes the screen.
void ResultScreen::SwallowKeys() {
  timer_.ResetTicks();
  while (timer_.timerTicks < kKeyGuardTicks && !board_.QuitRequested()) {
    if (board_.crt.KeyPressed())
      resultKey = ReadKeyCode();
    else
      board_.Idle();
  }
}

void ResultScreen::WaitForClickOrKey() {
  bool armed = false;
  for (;;) {
    if (board_.QuitRequested()) return;
    // The button must be seen down here before its release counts, so the release of an earlier
    // press does not close the screen.
    if (mouse_.MouseButtonDown(input::Mouse::kLeft)) armed = true;
    if (mouse_.MouseButtonUp(input::Mouse::kLeft) && armed) return;
    if (board_.crt.KeyPressed()) {
      resultKey = ReadKeyCode();
      return;
    }
    board_.IdleForInput();
  }
}

void ResultScreen::Play(int sample, uint8_t priority, uint8_t channel, bool loop) {
  sound_.PlaySample(resources_.samples[size_t(sample)], priority, kFullVolume, channel, loop);
}

void ResultScreen::PlayOutro() {
  sound_.StopAllSounds();
  // Saved before FadeOut and the movie, then copied back at the end so that the screens after it
  // have the game's colours again.
  background_.fadePalette = graphics_.paletteArray;  // kept there while the movie has the DAC
  graphics_.FadeOut();
  graphics_.ClearFrame(0);
  graphics_.ShowFrame();
  timer_.ResetTicks();
  timer_.WaitTicks(kOutroPauseTicks);

  movie_.OpenMovie("MOVIE\\outro.vd2", kVideoMemory, kMovieLineWidth, 0, kMovieY);
  timer_.ResetTicks();
  int frame = 0;
  Play(shell::kLache3, 0, 0, true);
  // The loop waits before each picture and counts it afterwards, so PlayOutroSounds gets 1 for the
  // first one. If resultKey is already Esc, no picture is shown, but the clean-up below still
  // runs.
  while (!movie_.movieEnded && resultKey != kKeyEsc && !board_.QuitRequested()) {
    timer_.WaitTicks(kOutroFrameTicks);
    timer_.ResetTicks();
    movie_.ShowNextFrame();
    if (board_.crt.KeyPressed()) resultKey = board_.crt.ReadKey();
    ++frame;
    PlayOutroSounds(frame);
  }
  movie_.CloseMovie();
  // The frame is cleared before the palette comes back, so the movie's last picture is not seen in
  // the game's colours.
  graphics_.ClearFrame(0);
  graphics_.ShowFrame();

  graphics_.paletteArray = background_.fadePalette;
  graphics_.SetPalette();
  sound_.StopAllSounds();  // ends the looped laughter
}

// What the movie shows at these frames: the hammer's blow and a cry, the
// scythe, the second cry.
void ResultScreen::PlayOutroSounds(int frame) {
  switch (frame) {
    case 35:
      // Goes to channel 0, where the laughter loops, with priority 255 against its 0; the cries
      // and the scythe leave the channel open.
      Play(shell::kBok, 255, 0);
      Play(shell::kAua1 + 1, 0, sound::Sound::kAnyChannel);
      break;
    case 50:
      Play(shell::kSenseman, 0, sound::Sound::kAnyChannel);
      break;
    case 57:
      Play(shell::kAua1 + 5, 0, sound::Sound::kAnyChannel);
      break;
    default:
      break;
  }
}

}  // namespace knuffix::play
