// Finding the Sound Blaster's settings: from the BLASTER environment
// variable, or by probing the hardware (the port by DSP resets, the IRQ by
// short DMA outputs under probe handlers). The DMA channel cannot be
// probed; the caller takes channel 1.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/board.h"

namespace knuffix::sound {

class SoundBlasterDetection {
 public:
  struct PortEntry {
    std::string_view text;
    uint16_t port;
  };
  static constexpr std::array<PortEntry, 11> kPorts = {{{"200", 0x200},
                                                        {"210", 0x210},
                                                        {"220", 0x220},
                                                        {"230", 0x230},
                                                        {"240", 0x240},
                                                        {"250", 0x250},
                                                        {"260", 0x260},
                                                        {"270", 0x270},
                                                        {"280", 0x280},
                                                        {"290", 0x290},
                                                        {"300", 0x300}}};
  static constexpr std::array<uint8_t, 5> kIrqCandidates = {2, 3, 5, 7, 10};
  static constexpr uint16_t kFirstScannedPort = 0x200;
  static constexpr uint16_t kLastScannedPort = 0x280;
  static constexpr uint32_t kProbeBytes = 120;
  static constexpr uint32_t kWindowMs = 150;

  explicit SoundBlasterDetection(platform::Board& board);
  ~SoundBlasterDetection();
  SoundBlasterDetection(const SoundBlasterDetection&) = delete;
  SoundBlasterDetection& operator=(const SoundBlasterDetection&) = delete;

  // The module's start-up: there is nothing to prepare.
  void InitDetectionModule() {}

  bool ParseBlaster(uint16_t& port, uint8_t& irq, uint8_t& dma, std::string& portText,
                    size_t maxLength);
  bool DetectSoundBlaster(uint16_t& port, uint8_t& irq, std::string& portText, size_t maxLength);
  static std::string UpperCaseGerman(std::string text);
  static std::string ExtractBlasterValue(std::string_view text, char letter,
                                         std::string_view allowed);
  bool ScanPorts();
  bool DetectIrq();

  uint16_t probePort = kFirstScannedPort;
  uint8_t probeIrq = 2;
  bool irqSeen = false;
  bool portFound = false;

 private:
  // The module's own DSP reset and write, on probePort.
  bool ResetDsp();
  void WriteDsp(uint8_t value);
  // An 8-bit single-cycle output of the probe bytes on DMA channel 1.
  void StartProbeOutput(uint32_t linear);

  platform::Board& board_;
  platform::FarPtr probeHandler_;
};

}  // namespace knuffix::sound
