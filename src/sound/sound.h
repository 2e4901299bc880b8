// The sound module: VOC samples in extended memory, four software mixer
// channels mixed into two 500-byte blocks that alternate as single-cycle
// DMA transfers to the Sound Blaster's DSP, and the card's interrupt that
// starts each next block and mixes the one after it.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "flatmem/flat_memory.h"
#include "platform/pc/board.h"

namespace knuffix::sound {

using platform::FarPtr;

// A loaded sound effect; owned by the caller, never freed by this module.
struct Sample {
  uint32_t address = 0;       // flat address of the first sample byte
  uint32_t length = 0;        // sample bytes stored
  uint32_t timeConstant = 0;  // from the file's first block; playback ignores it
  bool stereo = false;        // from the file's first block; playback ignores it
};

struct Channel {
  uint32_t address = 0;
  uint32_t length = 0;
  uint32_t timeConstant = 0;
  uint32_t position = 0;  // index of the next byte to mix
  uint8_t stereo = 0;
  uint8_t volume = 0;    // 0 to 64
  uint8_t priority = 0;  // higher wins
  bool free = true;
  bool loop = false;
};

class Sound {
 public:
  static constexpr uint16_t kBlockBytes = 500;
  static constexpr int32_t kEndMargin = 100;  // the last bytes of a sample are never played
  static constexpr uint8_t kMaxVolume = 64;
  static constexpr uint8_t kAnyChannel = 4;
  static constexpr uint8_t kStartTimeConstant = 0xA6;
  static constexpr uint32_t kLoadPieceBytes = 5000;

  // `soundError` codes of LoadSample.
  static constexpr uint8_t kErrNoMemory = 1;
  static constexpr uint8_t kErrOpen = 2;
  static constexpr uint8_t kErrFormat = 3;

  Sound(platform::Board& board, flatmem::FlatMemory& flatMemory);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  void InitSoundModule();
  bool InitSound(uint16_t port, uint8_t irq, uint8_t dma);
  void SetMasterVolume(uint8_t volume);
  void SetTimeConstant(uint8_t value);
  void LoadSample(std::string_view fileName, Sample& sample);
  void PlaySample(const Sample& sample, uint8_t priority, uint8_t volume, uint8_t channel,
                  bool loop);
  void StopAllSounds();
  void SoundInterrupt();
  void SoundExitHook();

  // The card and mixer steps, reachable for tests that drive them alone.
  void WriteDsp(uint8_t value);
  void WriteTimeConstant(uint8_t value);
  bool ResetDsp();
  void WriteMixer(uint8_t reg, uint8_t value);
  uint8_t ReadMixer(uint8_t reg);
  void ResetMixer();
  bool ProbeMixer();
  void StartBlock(FarPtr buffer, uint16_t count);
  void MixBlock(FarPtr buffer);

  // The interrupt vector of soundIrq: 08h-0Fh on the master controller,
  // 70h-77h for lines 8 to 15 on the slave.
  uint8_t IrqVector() const;
  FarPtr InterruptEntry() const { return interruptEntry_; }

  // Module state.
  uint16_t soundPort = 0x220;
  uint8_t soundIrq = 5;
  uint8_t soundDma = 1;
  bool soundReady = false;
  uint8_t soundError = 0;
  bool mixerProbeDone = false;
  bool mixerFound = false;
  bool highSpeed = false;
  uint8_t timeConstant = kStartTimeConstant;
  uint8_t masterVolume = 0;
  bool nextBuffer = true;
  uint8_t irqMask = 0;  // the line's bit in its controller's mask register
  FarPtr savedIrqVector;
  FarPtr bufferA, bufferB;
  std::array<Channel, 4> channels{};

 private:
  // The exit chain may run after the module is gone (a program that halts
  // in a function holding the module on its stack): the module then puts
  // the vector back as it goes, and its procedure only passes on.
  struct ExitLink {
    Sound* owner = nullptr;  // the module, while its hook has yet to run
    std::function<void()> previous;
  };

  void TakeChannel(Channel& channel, const Sample& sample, uint8_t priority, uint8_t volume,
                   bool loop);
  void ReadSampleData(uint16_t handle, Sample& sample, uint32_t dataLength, FarPtr piece);
  void CheckIo(uint16_t error);

  platform::Board& board_;
  flatmem::FlatMemory& flat_;
  FarPtr interruptEntry_;
  std::shared_ptr<ExitLink> exitLink_;
};

}  // namespace knuffix::sound
