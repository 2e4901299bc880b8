/*
 * Turns one frame's mouse state into hammer blows and scythe sweeps, and draws them. Each weapon
 * is a small state machine with an active flag, a picture number and a step or tick; a button
 * starts it and each frame moves it on until it clears its own flag. Hits go into the shared
 * Playfield as squashed rats and counts. The scythe may start during a hammer swing, but no swing
 * starts while the scythe runs.
 */
#include "play/weapons.h"

namespace knuffix::play {

namespace {

constexpr uint8_t kFullVolume = 64;
constexpr uint16_t kBlowFrame = 4;
constexpr uint16_t kSquashedFirst = 15;

}  // namespace

Weapons::Weapons(Playfield& field, input::Mouse& mouse, graphics::Graphics& graphics, sound::Sound& sound,
                 const shell::Resources& resources)
    : field_(field), mouse_(mouse), graphics_(graphics), sound_(sound), resources_(resources) {}

void Weapons::ResetHammer() {
  hammerActive = false;
  hammerFrame = 0;
  hammerStep = 1;
}

void Weapons::ResetScythe() {
  scytheActive = false;
  scytheFrame = 0;
  scytheTick = 0;
}

void Weapons::HandlePlayerInput() {
  uint16_t x = 0, y = 0;
  mouse_.GetMouseState(mouseButtons, x, y);
  mouseX = int16_t(x);
  mouseY = int16_t(y);

  // While the right button starts the scythe, the left one is not looked at.
  if (!StartScythe()) StartHammer();

  if (hammerActive) {
    SwingHammer();
  } else if (!scytheActive) {
    graphics_.DrawSprite(int16_t(mouseX - 33), int16_t(mouseY - 40), resources_.cursorPicture);
  }
  if (scytheActive) RunScythe();
}

bool Weapons::StartScythe() {
  if (!mouse_.MouseButtonDown(input::Mouse::kRight) || scytheActive) return false;
  // A count of -1 passes and is never used up, 0 refuses the start, and 3 becomes 2.
  if (scytheCharges <= 0 && scytheCharges != kUnlimitedCharges) return false;
  if (scytheCharges > 0) --scytheCharges;
  scytheActive = true;
  scytheFrame = 0;
  sound_.PlaySample(resources_.samples[shell::kSenseman], 0, kFullVolume, sound::Sound::kAnyChannel, false);
  return true;
}

void Weapons::StartHammer() {
  if (!mouse_.MouseButtonDown(input::Mouse::kLeft) || hammerActive || scytheActive) return;
  hammerHole = field_.HoleAt(mouseX, mouseY);
  if (hammerHole < 0) return;  // a click beside all holes does nothing
  hammerActive = true;
  hammerFrame = 0;
  hammerStep = 1;
}

// A swing shows pictures 0, 1, 2, 3, 4, 3, 2, 1 over eight frames, each drawn before the step. The
// blow lands when the count reaches 4, one frame before picture 4 is seen; turning the step to -1
// there keeps it from landing twice.
void Weapons::SwingHammer() {
  const FieldPoint& at = field_.hammerPositions[size_t(hammerHole)];
  graphics_.DrawSprite(int16_t(at.x - 160), int16_t(at.y - 100), resources_.hammerPictures[hammerFrame]);
  hammerFrame = uint16_t(hammerFrame + hammerStep);
  if (hammerFrame >= kBlowFrame) LandBlow();
  if (hammerStep == -1 && hammerFrame == 0) hammerActive = false;
}

void Weapons::LandBlow() {
  RatSlot& rat = field_.rats[size_t(hammerHole)];
  // A rat already squashed counts as a miss, so a second blow on it takes one hit away.
  if (rat.state == RatState::Empty || rat.state == RatState::Squashed) {
    --field_.ratsHit;
    sound_.PlaySample(resources_.samples[shell::kBok], 0, kFullVolume, sound::Sound::kAnyChannel, false);
  } else {
    rat.frame = kSquashedFirst;
    rat.state = RatState::Squashed;
    rat.tick = 0;
    field_.RaiseBlood(hammerHole);
    ++field_.ratsHit;
    ++field_.hitsThisSecond;
    field_.PlayPainCry(10);
    sound_.PlaySample(resources_.samples[shell::kBok], 0, kFullVolume, sound::Sound::kAnyChannel, false);
  }
  hammerStep = -1;
}

void Weapons::RunScythe() {
  graphics_.DrawSprite(0, 0, resources_.scythePictures[scytheFrame]);
  // Each picture stays for two frames, so the nine take 18 calls. The tenth call moves on to
  // picture 5 and strikes hole 0, just before that picture is first shown.
  if (scytheTick < 1) {
    ++scytheTick;
    return;
  }
  scytheTick = 0;
  ++scytheFrame;
  if (scytheFrame >= kScythePictures) {
    scytheFrame = 0;
    scytheActive = false;
    return;
  }
  // The sweep reaches the rows of holes from the back to the front.
  switch (scytheFrame) {
    case 5:
      field_.ScytheKill(0);
      break;
    case 6:
      for (uint16_t h : {1, 2}) field_.ScytheKill(h);
      break;
    case 7:
      for (uint16_t h : {3, 4, 5, 6}) field_.ScytheKill(h);
      break;
    case 8:
      for (uint16_t h : {7, 8}) field_.ScytheKill(h);
      break;
    default:
      break;
  }
}

}  // namespace knuffix::play
