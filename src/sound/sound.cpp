/*
 * Keeps the Sound Blaster playing by interrupt: InitSound starts the first block, and the end of a
 * block raises SoundInterrupt, which starts the block already mixed and has MixBlock fill the
 * other. Calls such as SetMasterVolume, SetTimeConstant and StopAllSounds only change state that a
 * later interrupt picks up. InitSoundModule has to run before InitSound, since the destructor puts
 * the old vector back only when the exit link exists.
 */
#include "sound/sound.h"

#include <algorithm>

#include "sound/card_access.h"

namespace knuffix::sound {
namespace {

constexpr uint8_t kMixerReset = 0x00;
constexpr uint8_t kMixerMasterVolume = 0x22;
constexpr uint8_t kMixerProbeValue = 0xF3;

}  // namespace

Sound::Sound(platform::Board& board, flatmem::FlatMemory& flatMemory)
    : board_(board), flat_(flatMemory) {
  // The blocks live in the program's data segment; each stays inside one
  // 64 KB page, which the DMA controller cannot cross.
  bufferA = board_.dos.StaticBuffer(kBlockBytes);
  bufferB = board_.dos.StaticBuffer(kBlockBytes);
  interruptEntry_ = board_.ints.Register("SoundInterrupt", [this](platform::Regs&) { SoundInterrupt(); });
}

Sound::~Sound() {
  // A cleared owner means SoundExitHook has already restored the vector. Otherwise it is restored
  // here, before Unregister drops the entry it points to.
  if (exitLink_ && exitLink_->owner) {
    exitLink_->owner = nullptr;
    if (soundReady) board_.ints.SetVector(IrqVector(), savedIrqVector);
  }
  board_.ints.Unregister(interruptEntry_);
}

void Sound::InitSoundModule() {
  exitLink_ = std::make_shared<ExitLink>();
  exitLink_->owner = this;
  exitLink_->previous = board_.dos.exitProc;
  platform::Board& board = board_;
  // The closure shares the link instead of holding a bare this, so it can still reach previous
  // after the module is destroyed.
  board_.dos.exitProc = [link = exitLink_, &board] {
    if (link->owner) link->owner->SoundExitHook();
    else board.dos.exitProc = link->previous;
  };
}

void Sound::SoundExitHook() {
  board_.dos.exitProc = exitLink_ ? exitLink_->previous : nullptr;
  if (exitLink_) exitLink_->owner = nullptr;
  if (soundReady) board_.ints.SetVector(IrqVector(), savedIrqVector);
}

uint8_t Sound::IrqVector() const { return card::IrqVector(soundIrq); }

// --- The card ----------------------------------------------------------------

void Sound::WriteDsp(uint8_t value) { card::WriteDsp(board_, soundPort, value); }

void Sound::WriteTimeConstant(uint8_t value) {
  WriteDsp(card::kCmdTimeConstant);
  WriteDsp(value);
}

bool Sound::ResetDsp() { return card::ResetDsp(board_, soundPort); }

void Sound::WriteMixer(uint8_t reg, uint8_t value) {
  board_.Out8(uint16_t(soundPort + card::kMixerIndex), reg);
  board_.Out8(uint16_t(soundPort + card::kMixerData), value);
}

uint8_t Sound::ReadMixer(uint8_t reg) {
  board_.Out8(uint16_t(soundPort + card::kMixerIndex), reg);
  return board_.In8(uint16_t(soundPort + card::kMixerData));
}

// Register 0 resets the mixer chip; the port accesses between index and
// data take longer than the chip needs, so no delay loop stands between.
void Sound::ResetMixer() { WriteMixer(kMixerReset, 0); }

bool Sound::ProbeMixer() {
  if (!mixerProbeDone || mixerFound) return mixerFound;
  ResetMixer();
  uint8_t remembered = ReadMixer(kMixerMasterVolume);
  WriteMixer(kMixerMasterVolume, kMixerProbeValue);
  // A register that gives the value back is taken as proof of a mixer, and with it of high-speed
  // output.
  if (ReadMixer(kMixerMasterVolume) == kMixerProbeValue) {
    mixerFound = true;
    highSpeed = true;
  }
  WriteMixer(kMixerMasterVolume, remembered);
  return mixerFound;
}

void Sound::StartBlock(FarPtr buffer, uint16_t count) {
  card::ProgramDmaRead(board_, soundDma, buffer.Linear(), count);
  // The length is sent less one: 500 bytes go out as 499, low byte 0xF3, then 0x01. A count of 0
  // would wrap to 65,535.
  uint16_t last = uint16_t(count - 1);
  if (highSpeed) {
    WriteDsp(card::kCmdBlockSize);
    WriteDsp(uint8_t(last));
    WriteDsp(uint8_t(last >> 8));
    WriteDsp(card::kCmdHighSpeed8);
  } else {
    WriteDsp(card::kCmdSingleCycle8);
    WriteDsp(uint8_t(last));
    WriteDsp(uint8_t(last >> 8));
  }
  board_.Out8(card::kDmaMask, soundDma);
}

// --- Operations ----------------------------------------------------------------

bool Sound::InitSound(uint16_t port, uint8_t irq, uint8_t dma) {
  soundPort = port;
  soundIrq = irq;
  soundDma = dma;
  // Lines beyond the two controllers and channels beyond the 8-bit four
  // have no ports to program: such a card cannot be driven.
  if (irq > 15 || dma > 3 || bufferA.IsNull() || bufferB.IsNull() || !ResetDsp()) {
    soundReady = false;
    return false;
  }
  mixerProbeDone = true;
  highSpeed = ProbeMixer();
  for (Channel& c : channels) {
    c.address = c.length = c.timeConstant = c.position = 0;
    c.stereo = 0;
    c.priority = 0;
    c.free = true;
  }
  savedIrqVector = board_.ints.GetVector(IrqVector());
  WriteTimeConstant(kStartTimeConstant);
  WriteDsp(card::kCmdSpeakerOn);
  // The handler must be in place before the line is unmasked and the first block can raise it.
  board_.ints.SetVector(IrqVector(), interruptEntry_);
  irqMask = uint8_t(1u << (soundIrq & 7));
  card::SetIrqMasked(board_, soundIrq, false);
  nextBuffer = true;
  masterVolume = kMaxVolume;
  soundReady = true;
  // With every channel free this block is silence: 4 * 128 = 512, and 512 >> 2 = 128, unchanged at
  // full master volume. nextBuffer is true, so the first interrupt plays bufferA once more.
  MixBlock(bufferA);
  StartBlock(bufferA, kBlockBytes);
  return true;
}

void Sound::SetMasterVolume(uint8_t volume) { masterVolume = std::min(volume, kMaxVolume); }

void Sound::SetTimeConstant(uint8_t value) { timeConstant = value; }

void Sound::StopAllSounds() {
  // The interrupts go on and mix silence; a block mixed before this call is still heard.
  for (Channel& c : channels) c.free = true;
}

void Sound::SoundInterrupt() {
  board_.In8(uint16_t(soundPort + card::kDspStatus));
  WriteTimeConstant(timeConstant);
  // nextBuffer true means bufferA is the one to start. The ready block starts before the other is
  // mixed, so the mixing time does not lengthen the gap between blocks.
  if (!nextBuffer) {
    StartBlock(bufferB, kBlockBytes);
    MixBlock(bufferA);
    nextBuffer = true;
  } else {
    StartBlock(bufferA, kBlockBytes);
    MixBlock(bufferB);
    nextBuffer = false;
  }
  board_.In8(uint16_t(soundPort + card::kDspStatus));
  board_.Out8(card::kMasterCommand, card::kEndOfInterrupt);
  board_.Out8(card::kSlaveCommand, card::kEndOfInterrupt);
}

}  // namespace knuffix::sound
