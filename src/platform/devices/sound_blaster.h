// A Sound Blaster compatible card at the machine description's port, IRQ
// and DMA channel: the DSP (reset, command and data ports, 8-bit
// single-cycle and high-speed output through the DMA controller, an
// interrupt at the end of every block, acknowledged by reading +0Eh) and,
// when fitted, the mixer chip's index and data ports.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/devices/dma.h"
#include "platform/board/machine.h"
#include "platform/board/ports.h"
#include "platform/board/scheduler.h"

namespace knuffix::platform {

class Pic;

class SoundBlaster : public PortDevice {
 public:
  // DSP commands the card understands; all others are ignored.
  static constexpr uint8_t kCmdTimeConstant = 0x40;
  static constexpr uint8_t kCmdSingleCycle8 = 0x14;
  static constexpr uint8_t kCmdBlockSize = 0x48;
  static constexpr uint8_t kCmdHighSpeed8 = 0x91;
  static constexpr uint8_t kCmdSpeakerOn = 0xD1;
  static constexpr uint8_t kCmdSpeakerOff = 0xD3;
  static constexpr uint8_t kResetAnswer = 0xAA;
  // Time constant after a reset (about 11 kHz).
  static constexpr uint8_t kDefaultTimeConstant = 0xA6;
  static constexpr uint8_t kMixerMasterVolume = 0x22;
  static constexpr uint8_t kMixerMasterDefault = 0x99;
  // How late a block may start and still follow the previous one seamlessly.
  static constexpr uint64_t kLateStartNs = 10 * Scheduler::kMs;
  // How often a block end that falls inside the program's handler of the
  // previous one looks again whether that handler has ended.
  static constexpr uint64_t kHeldEndRetryNs = Scheduler::kMs;

  // Bytes the card played, unsigned 8-bit mono, at `rate` samples a second.
  using OutputSink = std::function<void(const uint8_t*, size_t, uint32_t)>;

  SoundBlaster(Scheduler& sched, Pic& pic, Dma& dma, SoundCardConfig config, bool mixer);
  ~SoundBlaster() override;
  SoundBlaster(const SoundBlaster&) = delete;
  SoundBlaster& operator=(const SoundBlaster&) = delete;

  // Maps the ports the card decodes (DSP, and the mixer when fitted).
  void MapPorts(Ports& ports);

  OutputSink onOutput;
  // A program reset the DSP: the first thing it does with a card it plays on.
  std::function<void()> onReset;

  static uint32_t RateOf(uint8_t timeConstant) { return 1'000'000u / (256u - timeConstant); }

  bool SpeakerOn() const { return speakerOn_; }
  bool Playing() const { return playing_; }
  uint64_t BlocksStarted() const { return blocksStarted_; }
  uint64_t BlocksEnded() const { return blocksEnded_; }

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

 private:
  void Reset();
  void WriteDsp(uint8_t value);
  void Execute(uint8_t command, const std::vector<uint8_t>& args);
  void StartOutput(uint32_t length);
  void EndBlock(uint64_t when);
  bool LineInService() const;
  static int ArgumentCount(uint8_t command);

  Scheduler& sched_;
  Pic& pic_;
  Dma& dma_;
  SoundCardConfig config_;
  bool mixer_;

  bool inReset_ = false;
  std::deque<uint8_t> readQueue_;
  uint8_t lastRead_ = 0xFF;
  int pendingCommand_ = -1;  // a command waiting for its argument bytes
  std::vector<uint8_t> args_;
  uint8_t timeConstant_ = kDefaultTimeConstant;
  uint16_t blockSize_ = 0;
  bool speakerOn_ = false;
  bool playing_ = false;
  bool irqLineHigh_ = false;  // held until the program reads +0Eh
  Scheduler::EventId blockEnd_ = 0;
  uint64_t lastEnd_ = 0;  // when the last block finished; 0 after a reset
  std::vector<uint8_t> block_;
  uint64_t blocksStarted_ = 0;
  uint64_t blocksEnded_ = 0;

  uint8_t mixerIndex_ = 0;
  std::array<uint8_t, 256> mixerRegisters_{};
};

}  // namespace knuffix::platform
