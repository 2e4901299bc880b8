#include "sound/sound.h"

#include <algorithm>

namespace knuffix::sound {
namespace {

// Port offsets from soundPort.
constexpr uint16_t kMixerIndex = 0x4;
constexpr uint16_t kMixerData = 0x5;
constexpr uint16_t kDspReset = 0x6;
constexpr uint16_t kDspRead = 0xA;
constexpr uint16_t kDspWrite = 0xC;
constexpr uint16_t kDspStatus = 0xE;

constexpr uint8_t kDspReady = 0xAA;
constexpr int kResetReads = 100;
// A DSP that stays busy this long is not going to take the byte; it is
// written anyway rather than hanging the program.
constexpr int kDspWritePolls = 10000;

// 8237 ports of channels 0 to 3 and its control registers.
struct DmaPorts {
  uint16_t address, count, page;
};
constexpr DmaPorts kDmaPorts[4] = {{0x00, 0x01, 0x87}, {0x02, 0x03, 0x83}, {0x04, 0x05, 0x81},
                                   {0x06, 0x07, 0x82}};
constexpr uint16_t kDmaMask = 0x0A;
constexpr uint16_t kDmaMode = 0x0B;
constexpr uint16_t kDmaFlipFlop = 0x0C;
constexpr uint8_t kDmaSingleRead = 0x48;  // single transfer, increment, no auto-init, memory to device

constexpr uint16_t kMasterCommand = 0x20, kMasterMask = 0x21;
constexpr uint16_t kSlaveCommand = 0xA0, kSlaveMask = 0xA1;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kCascadeBit = 1 << 2;

constexpr uint8_t kCmdTimeConstant = 0x40;
constexpr uint8_t kCmdSpeakerOn = 0xD1;
constexpr uint8_t kCmdSingleCycle8 = 0x14;
constexpr uint8_t kCmdBlockSize = 0x48;
constexpr uint8_t kCmdHighSpeed8 = 0x91;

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
  board_.ints.Unregister(interruptEntry_);
  if (exitLink_) exitLink_->owner = nullptr;
}

void Sound::InitSoundModule() {
  exitLink_ = std::make_shared<ExitLink>();
  exitLink_->owner = this;
  exitLink_->previous = board_.dos.exitProc;
  platform::Board& board = board_;
  board_.dos.exitProc = [link = exitLink_, &board] {
    if (link->owner) link->owner->SoundExitHook();
    else board.dos.exitProc = link->previous;
  };
}

void Sound::SoundExitHook() {
  board_.dos.exitProc = exitLink_ ? exitLink_->previous : nullptr;
  if (soundReady) board_.ints.SetVector(IrqVector(), savedIrqVector);
}

uint8_t Sound::IrqVector() const {
  return soundIrq < 8 ? uint8_t(soundIrq + 8) : uint8_t(0x70 + (soundIrq - 8));
}

// --- The card ----------------------------------------------------------------

void Sound::WriteDsp(uint8_t value) {
  for (int i = 0; i < kDspWritePolls && (board_.In8(uint16_t(soundPort + kDspWrite)) & 0x80); ++i) {
  }
  board_.Out8(uint16_t(soundPort + kDspWrite), value);
}

void Sound::WriteTimeConstant(uint8_t value) {
  WriteDsp(kCmdTimeConstant);
  WriteDsp(value);
}

bool Sound::ResetDsp() {
  // The bus itself stretches the reset pulse beyond the DSP's 3 µs.
  board_.Out8(uint16_t(soundPort + kDspReset), 1);
  board_.Out8(uint16_t(soundPort + kDspReset), 0);
  uint8_t value = 0;
  for (int i = 0; i < kResetReads; ++i) {
    board_.In8(uint16_t(soundPort + kDspStatus));
    value = board_.In8(uint16_t(soundPort + kDspRead));
    if (value == kDspReady) break;
  }
  return value == kDspReady;
}

void Sound::WriteMixer(uint8_t reg, uint8_t value) {
  board_.Out8(uint16_t(soundPort + kMixerIndex), reg);
  board_.Out8(uint16_t(soundPort + kMixerData), value);
}

uint8_t Sound::ReadMixer(uint8_t reg) {
  board_.Out8(uint16_t(soundPort + kMixerIndex), reg);
  return board_.In8(uint16_t(soundPort + kMixerData));
}

void Sound::ResetMixer() { WriteMixer(0, 0); }

bool Sound::ProbeMixer() {
  if (!mixerProbeDone || mixerFound) return mixerFound;
  ResetMixer();
  uint8_t remembered = ReadMixer(kMixerMasterVolume);
  WriteMixer(kMixerMasterVolume, kMixerProbeValue);
  if (ReadMixer(kMixerMasterVolume) == kMixerProbeValue) {
    mixerFound = true;
    highSpeed = true;
  }
  WriteMixer(kMixerMasterVolume, remembered);
  return mixerFound;
}

void Sound::StartBlock(FarPtr buffer, uint16_t count) {
  uint32_t linear = buffer.Linear();
  uint8_t page = uint8_t(linear >> 16);
  uint16_t offset = uint16_t(linear);
  uint16_t last = uint16_t(count - 1);
  const DmaPorts& ports = kDmaPorts[soundDma & 3];
  board_.Out8(kDmaMask, uint8_t(soundDma + 4));
  board_.Out8(kDmaFlipFlop, 0);
  board_.Out8(kDmaMode, uint8_t(kDmaSingleRead + soundDma));
  board_.Out8(ports.address, uint8_t(offset));
  board_.Out8(ports.address, uint8_t(offset >> 8));
  board_.Out8(ports.count, uint8_t(last));
  board_.Out8(ports.count, uint8_t(last >> 8));
  board_.Out8(ports.page, page);
  if (highSpeed) {
    WriteDsp(kCmdBlockSize);
    WriteDsp(uint8_t(last));
    WriteDsp(uint8_t(last >> 8));
    WriteDsp(kCmdHighSpeed8);
  } else {
    WriteDsp(kCmdSingleCycle8);
    WriteDsp(uint8_t(last));
    WriteDsp(uint8_t(last >> 8));
  }
  board_.Out8(kDmaMask, soundDma);
}

void Sound::UnmaskIrq() {
  if (soundIrq < 8) {
    irqMask = uint8_t(1u << soundIrq);
    board_.Out8(kMasterMask, uint8_t(board_.In8(kMasterMask) & ~irqMask));
    return;
  }
  // A line of the slave controller reaches the processor through the
  // master's cascade line, which must be open too.
  irqMask = uint8_t(1u << (soundIrq - 8));
  board_.Out8(kSlaveMask, uint8_t(board_.In8(kSlaveMask) & ~irqMask));
  uint8_t master = board_.In8(kMasterMask);
  if (master & kCascadeBit) board_.Out8(kMasterMask, uint8_t(master & ~kCascadeBit));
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
  WriteDsp(kCmdSpeakerOn);
  board_.ints.SetVector(IrqVector(), interruptEntry_);
  UnmaskIrq();
  nextBuffer = true;
  masterVolume = kMaxVolume;
  soundReady = true;
  MixBlock(bufferA);
  StartBlock(bufferA, kBlockBytes);
  return true;
}

void Sound::SetMasterVolume(uint8_t volume) { masterVolume = std::min(volume, kMaxVolume); }

void Sound::SetTimeConstant(uint8_t value) { timeConstant = value; }

void Sound::StopAllSounds() {
  for (Channel& c : channels) c.free = true;
}

void Sound::SoundInterrupt() {
  board_.In8(uint16_t(soundPort + kDspStatus));
  WriteTimeConstant(timeConstant);
  if (!nextBuffer) {
    StartBlock(bufferB, kBlockBytes);
    MixBlock(bufferA);
    nextBuffer = true;
  } else {
    StartBlock(bufferA, kBlockBytes);
    MixBlock(bufferB);
    nextBuffer = false;
  }
  board_.In8(uint16_t(soundPort + kDspStatus));
  board_.Out8(kMasterCommand, kEndOfInterrupt);
  board_.Out8(kSlaveCommand, kEndOfInterrupt);
}

}  // namespace knuffix::sound
