#include "platform/devices/pit.h"

#include "platform/devices/pic.h"

namespace knuffix::platform {

Pit::Pit(Scheduler& sched, Pic& pic) : sched_(sched), pic_(pic) { Restart(); }

Pit::~Pit() { sched_.Cancel(event_); }

uint64_t Pit::Period(uint64_t n) const {
  uint64_t div = divisor_ ? divisor_ : 65536;
  // Exact to the nanosecond over any run length: no accumulated drift.
  return uint64_t((unsigned __int128)n * div * 1'000'000'000ull / kInputHz);
}

void Pit::Restart() {
  sched_.Cancel(event_);
  epoch_ = sched_.Now();
  index_ = 0;
  ScheduleTick();
}

// A tick may wait while the program waits for a later moment: it is raised
// late, but raised, so every tick is still counted.
void Pit::ScheduleTick() {
  event_ = sched_.At(TickDue(1), [this] { Tick(); }, Lateness::MayWait);
}

void Pit::Tick() {
  ++index_;
  ++ticks_;
  pic_.Raise(0);
  ScheduleTick();
}

uint16_t Pit::CurrentCount() const {
  uint64_t div = divisor_ ? divisor_ : 65536;
  uint64_t elapsed = sched_.Now() - epoch_;
  uint64_t cycles = uint64_t((unsigned __int128)elapsed * kInputHz / 1'000'000'000ull);
  return uint16_t(div - cycles % div);
}

uint8_t Pit::In(uint16_t port) {
  if (port != 0x40) return 0xFF;
  uint16_t value = latched_ ? latch_ : CurrentCount();
  if (accessMode_ == 1) { latched_ = false; return uint8_t(value); }
  if (accessMode_ == 2) { latched_ = false; return uint8_t(value >> 8); }
  if (!readHigh_) {
    readHigh_ = true;
    return uint8_t(value);
  }
  readHigh_ = false;
  latched_ = false;
  return uint8_t(value >> 8);
}

void Pit::Out(uint16_t port, uint8_t value) {
  if (port == 0x43) {
    if ((value >> 6) != 0) return;  // only channel 0 is wired to anything
    uint8_t access = (value >> 4) & 3;
    if (access == 0) {  // counter latch command
      latch_ = CurrentCount();
      latched_ = true;
      readHigh_ = false;
      return;
    }
    accessMode_ = access;
    waitingHigh_ = false;
    readHigh_ = false;
    return;
  }
  if (port != 0x40) return;
  if (accessMode_ == 1) {
    divisor_ = value;
  } else if (accessMode_ == 2) {
    divisor_ = uint16_t(value << 8);
  } else if (!waitingHigh_) {
    pendingLow_ = value;
    waitingHigh_ = true;
    return;
  } else {
    waitingHigh_ = false;
    divisor_ = uint16_t(pendingLow_ | (value << 8));
  }
  Restart();
}

}  // namespace knuffix::platform
