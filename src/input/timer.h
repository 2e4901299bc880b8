// The high-rate timer: PIT channel 0 at 1821.65 Hz, a 16-bit tick counter
// that callers reset and poll, and the previous INT 8 handler kept running
// (parked on INT 66h) once every hundred ticks.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/pc/board.h"

namespace knuffix::input {

class Timer {
 public:
  static constexpr uint16_t kRunningDivisor = 655;
  static constexpr uint16_t kWrap = 65000;
  static constexpr uint8_t kTicksPerBiosCall = 100;
  // A vector of the user range that no IRQ and no driver of the board
  // uses; not INT 71h, which is IRQ 9's, where a card on IRQ 2 interrupts.
  // Its own content is kept and put back when the timer stops.
  static constexpr uint8_t kParkingVector = 0x66;

  explicit Timer(platform::Board& board);
  ~Timer();

  void InitTimer();
  void StartTimer();
  void StopTimer();
  void ResetTicks() { timerTicks = 0; }
  uint16_t GetTicks() const { return timerTicks; }
  // Idles the board until `timerTicks` has reached `ticks` (callers reset
  // first), or until a quit is requested.
  void WaitTicks(uint16_t ticks);

  void TimerInterrupt();
  void TimerExitHook();

  volatile uint16_t timerTicks = 0;
  uint8_t biosDivider = 0;
  bool timerRunning = false;
  platform::FarPtr savedTimerVector;
  platform::FarPtr savedParkingVector;
  platform::FarPtr interruptEntry;  // where TimerInterrupt's code lies

 private:
  platform::Board& board_;
  std::function<void()> previousExitProc_;
};

}  // namespace knuffix::input
