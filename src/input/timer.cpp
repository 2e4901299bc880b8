#include "input/timer.h"

namespace knuffix::input {

Timer::Timer(platform::Board& board) : board_(board) {
  interruptEntry = board_.ints.Register("TimerInterrupt", [this](platform::Regs&) { TimerInterrupt(); });
}

Timer::~Timer() { board_.ints.Unregister(interruptEntry); }

void Timer::InitTimer() {
  timerRunning = false;
  previousExitProc_ = board_.dos.exitProc;
  board_.dos.exitProc = [this] { TimerExitHook(); };
  timerTicks = 0;
  biosDivider = 0;
}

void Timer::StartTimer() {
  board_.Cli();
  timerRunning = true;
  board_.Out8(0x43, 0x36);  // channel 0, low then high byte, square wave
  board_.Out8(0x40, uint8_t(kRunningDivisor & 0xFF));
  board_.Out8(0x40, uint8_t(kRunningDivisor >> 8));
  savedTimerVector = board_.ints.GetVector(0x08);
  savedParkingVector = board_.ints.GetVector(kParkingVector);
  board_.ints.SetVector(kParkingVector, savedTimerVector);
  board_.ints.SetVector(0x08, interruptEntry);
  timerTicks = 0;
  biosDivider = 0;
  board_.Sti();
}

void Timer::StopTimer() {
  if (!timerRunning) return;  // the interrupt flag stays as it was
  board_.Cli();
  board_.Out8(0x43, 0x36);
  board_.Out8(0x40, 0x00);  // divisor 65536: the standard 18.2 Hz
  board_.Out8(0x40, 0x00);
  board_.ints.SetVector(0x08, board_.ints.GetVector(kParkingVector));
  board_.ints.SetVector(kParkingVector, savedParkingVector);
  timerRunning = false;
  board_.Sti();
}

void Timer::WaitTicks(uint16_t ticks) {
  // Each tick raises the count by one at most, so the wait cannot end
  // before the tick that would bring it to `ticks` is due (a wrap of the
  // count only makes that moment early). Until then the board may sleep
  // through the ticks and raise them late, all at once.
  while (timerTicks < ticks && !board_.QuitRequested())
    board_.IdleUntil(board_.pit.TickDue(uint64_t(ticks - timerTicks)));
}

void Timer::TimerInterrupt() {
  timerTicks = uint16_t(timerTicks + 1);
  ++biosDivider;
  if (biosDivider >= kTicksPerBiosCall) {
    platform::Regs regs;
    board_.Int(kParkingVector, regs);  // the BIOS clock, with its own end-of-interrupt
    biosDivider = 0;
  }
  if (timerTicks >= kWrap) timerTicks = 0;
  board_.Out8(0x20, 0x20);
}

void Timer::TimerExitHook() {
  board_.dos.exitProc = previousExitProc_;
  if (timerRunning) StopTimer();
}

}  // namespace knuffix::input
