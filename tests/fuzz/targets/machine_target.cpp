// KNUFFIX_MACHINE: refused with a reason, or a machine inside its ranges.
#include "harness.h"
#include "platform/board/machine.h"

using namespace knuffix::platform;

// The whole input is the text for ParseMachine, which yields either an empty optional and a
// message, or a machine whose memory sizes and sound card settings are then checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto machine = ParseMachine(text, error);
  if (!machine) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(machine->convBytes % 1024 == 0);
  FUZZ_CHECK(machine->xmsKb <= 65535u);
  // The sound card is optional, so its limits apply only when there is one.
  if (machine->soundCard) FUZZ_CHECK(machine->soundCard->irq <= 15 && machine->soundCard->dma <= 3);
  return 0;
}
