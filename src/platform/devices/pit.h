// Channel 0 of the 8253/8254 interval timer: mode port 43h, data port 40h,
// IRQ 0 at 1,193,182 Hz divided by the programmed divisor (0 = 65536).
#pragma once
#include <cstdint>

#include "platform/board/ports.h"
#include "platform/board/scheduler.h"

namespace knuffix::platform {

class Pic;

class Pit : public PortDevice {
 public:
  static constexpr uint64_t kInputHz = 1'193'182;

  Pit(Scheduler& sched, Pic& pic);
  ~Pit() override;

  // Programmed divisor of channel 0; 0 stands for 65536.
  uint16_t Divisor() const { return divisor_; }
  uint64_t TicksRaised() const { return ticks_; }
  // When the `ahead`-th tick not raised yet is due (1: the next one).
  uint64_t TickDue(uint64_t ahead) const { return epoch_ + Period(index_ + ahead); }

  uint8_t In(uint16_t port) override;
  void Out(uint16_t port, uint8_t value) override;

 private:
  uint64_t Period(uint64_t n) const;  // ns from the epoch to tick n
  void Restart();
  void ScheduleTick();
  void Tick();
  uint16_t CurrentCount() const;

  Scheduler& sched_;
  Pic& pic_;
  uint16_t divisor_ = 0;
  uint8_t accessMode_ = 3;   // 1 low byte, 2 high byte, 3 low then high
  bool waitingHigh_ = false;
  uint8_t pendingLow_ = 0;
  bool latched_ = false;
  uint16_t latch_ = 0;
  bool readHigh_ = false;
  uint64_t epoch_ = 0;
  uint64_t index_ = 0;  // ticks since the epoch
  uint64_t ticks_ = 0;  // all ticks raised
  Scheduler::EventId event_ = 0;
};

}  // namespace knuffix::platform
