// What the board's drivers receive from a host, as they receive it: for a
// recording of a run. The mouse as the driver keeps it (the position after
// its range is applied), the buttons, each key offered to the BIOS buffer,
// and a quit request.
#pragma once
#include <cstdint>

namespace knuffix::platform {

class InputListener {
 public:
  virtual ~InputListener() = default;
  virtual void OnMouseMove(int x, int y) = 0;
  virtual void OnMouseButton(int button, bool down) = 0;
  virtual void OnKey(uint8_t scan, uint8_t character) = 0;
  virtual void OnQuitRequest() = 0;
};

}  // namespace knuffix::platform
