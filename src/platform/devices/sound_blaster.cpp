#include "platform/devices/sound_blaster.h"

#include <algorithm>

#include "platform/devices/pic.h"

namespace knuffix::platform {
namespace {

// Port offsets from the card's base.
constexpr uint16_t kMixerIndex = 0x4;
constexpr uint16_t kMixerData = 0x5;
constexpr uint16_t kDspReset = 0x6;
constexpr uint16_t kDspRead = 0xA;
constexpr uint16_t kDspWrite = 0xC;
constexpr uint16_t kDspStatus = 0xE;

}  // namespace

SoundBlaster::SoundBlaster(Scheduler& sched, Pic& pic, Dma& dma, SoundCardConfig config, bool mixer)
    : sched_(sched), pic_(pic), dma_(dma), config_(config), mixer_(mixer) {
  mixerRegisters_[kMixerMasterVolume] = kMixerMasterDefault;
}

SoundBlaster::~SoundBlaster() {
  if (blockEnd_) sched_.Cancel(blockEnd_);
}

void SoundBlaster::MapPorts(Ports& ports) {
  uint16_t base = config_.port;
  if (mixer_) ports.Map(base + kMixerIndex, base + kMixerData, this);
  ports.Map(base + kDspReset, base + kDspReset, this);
  ports.Map(base + kDspRead, base + kDspRead, this);
  ports.Map(base + kDspWrite, base + kDspWrite, this);
  ports.Map(base + kDspStatus, base + kDspStatus, this);
}

uint8_t SoundBlaster::In(uint16_t port) {
  switch (uint16_t(port - config_.port)) {
    case kMixerData:
      return mixerRegisters_[mixerIndex_];
    case kDspRead:
      if (!readQueue_.empty()) {
        lastRead_ = readQueue_.front();
        readQueue_.pop_front();
      }
      return lastRead_;
    case kDspWrite:
      return 0x7F;  // bit 7 clear: the DSP takes a byte at once
    case kDspStatus:
      // Reading the status acknowledges the 8-bit interrupt: the line drops.
      if (irqLineHigh_) {
        irqLineHigh_ = false;
        pic_.Lower(AtIrqLine(config_.irq));
      }
      return readQueue_.empty() ? 0x7F : 0xFF;
    default:
      return 0xFF;
  }
}

void SoundBlaster::Out(uint16_t port, uint8_t value) {
  switch (uint16_t(port - config_.port)) {
    case kMixerIndex:
      mixerIndex_ = value;
      return;
    case kMixerData:
      if (mixerIndex_ == 0) {  // register 0: reset the mixer
        mixerRegisters_.fill(0);
        mixerRegisters_[kMixerMasterVolume] = kMixerMasterDefault;
      } else {
        mixerRegisters_[mixerIndex_] = value;
      }
      return;
    case kDspReset:
      if (value & 1) {
        inReset_ = true;
      } else if (inReset_) {
        inReset_ = false;
        Reset();
        if (onReset) onReset();
      }
      return;
    case kDspWrite:
      WriteDsp(value);
      return;
    default:
      return;
  }
}

void SoundBlaster::Reset() {
  if (blockEnd_) sched_.Cancel(blockEnd_);
  blockEnd_ = 0;
  lastEnd_ = 0;
  playing_ = false;
  if (irqLineHigh_) pic_.Lower(AtIrqLine(config_.irq));
  irqLineHigh_ = false;
  pendingCommand_ = -1;
  args_.clear();
  timeConstant_ = kDefaultTimeConstant;
  blockSize_ = 0;
  speakerOn_ = false;
  readQueue_.assign(1, kResetAnswer);
}

int SoundBlaster::ArgumentCount(uint8_t command) {
  switch (command) {
    case kCmdTimeConstant:
      return 1;
    case kCmdSingleCycle8:
    case kCmdBlockSize:
      return 2;
    default:
      return 0;
  }
}

void SoundBlaster::WriteDsp(uint8_t value) {
  if (inReset_) return;
  if (pendingCommand_ < 0) {
    pendingCommand_ = value;
    args_.clear();
  } else {
    args_.push_back(value);
  }
  if (int(args_.size()) < ArgumentCount(uint8_t(pendingCommand_))) return;
  uint8_t command = uint8_t(pendingCommand_);
  pendingCommand_ = -1;
  Execute(command, args_);
}

void SoundBlaster::Execute(uint8_t command, const std::vector<uint8_t>& args) {
  switch (command) {
    case kCmdTimeConstant:
      timeConstant_ = args[0];
      return;
    case kCmdSpeakerOn:
      speakerOn_ = true;
      return;
    case kCmdSpeakerOff:
      speakerOn_ = false;
      return;
    case kCmdSingleCycle8:
      StartOutput(uint32_t(args[0] | (args[1] << 8)) + 1);
      return;
    case kCmdBlockSize:
      blockSize_ = uint16_t(args[0] | (args[1] << 8));
      return;
    case kCmdHighSpeed8:
      StartOutput(uint32_t(blockSize_) + 1);
      return;
    default:
      return;  // unknown commands are ignored
  }
}

void SoundBlaster::StartOutput(uint32_t length) {
  if (blockEnd_) sched_.Cancel(blockEnd_);
  blockEnd_ = 0;
  playing_ = true;
  ++blocksStarted_;
  // The board serves an interrupt at its next service point, a little after
  // the real card would have. A block started that shortly after the last
  // one ended follows it without a gap, so the output keeps its exact rate.
  uint64_t now = sched_.Now();
  uint64_t start = (lastEnd_ != 0 && now - lastEnd_ <= kLateStartNs) ? lastEnd_ : now;
  uint64_t periodNs = uint64_t(256u - timeConstant_) * 1'000u;
  uint32_t rate = RateOf(timeConstant_);
  // The DSP asks for its first byte one sample after the command; by then
  // the program has unmasked the channel.
  uint64_t firstRequest = std::max(start + periodNs, now);
  blockEnd_ = sched_.At(firstRequest, [this, length, start, periodNs, rate] {
    blockEnd_ = 0;
    // The whole block is fetched at once: the programs fill a buffer before
    // they hand it to the card and leave it alone while it plays.
    block_.resize(length);
    size_t got = dma_.Read(config_.dma, block_.data(), length);
    if (got > 0 && speakerOn_ && onOutput) onOutput(block_.data(), got, rate);
    // A channel that runs dry (or was never programmed) leaves the DSP
    // waiting for the rest of its block: it never ends, never interrupts.
    if (got < length) return;
    // A fetch far behind its time (the host held the board up) starts the
    // block now; otherwise the block keeps its place in the stream. Either
    // way its end lies after this moment.
    uint64_t now = sched_.Now();
    uint64_t end = start + length * periodNs;
    if (now > start + periodNs + kLateStartNs) end = now + (length - 1) * periodNs;
    end = std::max(end, now + periodNs);
    blockEnd_ = sched_.At(end, [this, end] { EndBlock(end); });
  });
}

bool SoundBlaster::LineInService() const {
  uint8_t line = config_.irq;
  if (line < 8) return (pic_.InService(0) >> line) & 1;
  if (line < 16) return (pic_.InService(1) >> (line - 8)) & 1;
  return false;
}

void SoundBlaster::EndBlock(uint64_t when) {
  blockEnd_ = 0;
  // The program is still inside its handler of the previous block end: the
  // board was held up there for a whole block (on the real card the handler
  // takes microseconds). Its closing status read would acknowledge this end
  // unseen and the card would fall silent for good, so the end waits until
  // the handler has sent its end-of-interrupt.
  if (LineInService()) {
    blockEnd_ = sched_.At(sched_.Now() + kHeldEndRetryNs, [this, when] { EndBlock(when); });
    return;
  }
  lastEnd_ = when;
  playing_ = false;
  ++blocksEnded_;
  // The line stays high until acknowledged; a second block end while it is
  // high is no new edge.
  if (!irqLineHigh_) {
    irqLineHigh_ = true;
    pic_.Raise(AtIrqLine(config_.irq));
  }
}

}  // namespace knuffix::platform
