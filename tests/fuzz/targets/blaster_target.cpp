// The BLASTER variable: a port, IRQ and DMA channel the game can drive, or nothing.
#include <algorithm>

#include "harness.h"
#include "sound/detection.h"

using namespace knuffix;

// Byte 0 selects the last argument of ParseBlaster, 1 to 6 (a byte of 8 gives 1 + 8 % 6 = 3), and
// the other bytes become the variable's value on a board shared by all inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto board = testing::MakeBoard();
  static sound::SoundBlasterDetection detection(*board);
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  // A zero byte ends a DOS environment string, so none may stay inside the value.
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  board->dos.SetEnv("BLASTER", text);
  uint16_t port = 0;
  uint8_t irq = 0, dma = 0;
  std::string portText;
  if (!detection.ParseBlaster(port, irq, dma, portText, 1 + data[0] % 6)) return 0;
  const auto& ports = sound::SoundBlasterDetection::kPorts;
  FUZZ_CHECK(std::any_of(ports.begin(), ports.end(), [&](const auto& e) { return e.port == port; }));
  FUZZ_CHECK(irq >= 2 && irq <= 15 && dma <= 3);
  return 0;
}
