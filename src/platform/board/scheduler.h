// One clock for the whole board and the queue of device events (PIT
// ticks, retrace edges, sound block ends, scripted input). The board's time
// moves only by what happens on the board: the cost of each service call
// and the jump to the next event when the program waits. So a program
// given the same input at the same board times does the same, in every
// host. On the real clock the board's time is also held to the wall
// clock: a board that waits sleeps until the wall clock reaches its next
// event (Board::Idle).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace knuffix::platform {

enum class ClockKind { Virtual, Real };

// Whether an event must run at its time while the program waits for a
// known later moment (Board::IdleUntil on the real clock). An event that
// may wait runs late, in order with the rest, when the board next wakes:
// a timer tick nobody is waiting for, the end of a retrace.
enum class Lateness { OnTime, MayWait };

class Scheduler {
 public:
  using EventId = uint64_t;
  static constexpr uint64_t kMs = 1'000'000;
  static constexpr uint64_t kUs = 1'000;

  // The board's clock starts at `switchOnNs`: 0 headless, the time of day
  // in the hosts a player uses, so that what a program takes from the
  // clock at its start (the game's random seed) differs from run to run.
  explicit Scheduler(ClockKind kind, uint64_t switchOnNs = 0);

  ClockKind Kind() const { return kind_; }
  // Nanoseconds on the board's clock.
  uint64_t Now() const { return now_; }
  // Where the board's clock stood when it was switched on.
  uint64_t SwitchedOnAt() const { return switchOnNs_; }
  // The board's clock as the wall clock would have it; on the virtual
  // clock the board's own time.
  uint64_t WallNow() const;
  // The time to note for input that a host hands on now, so that a script
  // event at that time reaches a replay at the same point of the program:
  // now, unless the events of now have already run (the program has gone
  // on since), then the next nanosecond, after them.
  uint64_t InputTime() const { return ranThrough_ == now_ ? now_ + 1 : now_; }

  EventId At(uint64_t timeNs, std::function<void()> action, Lateness lateness = Lateness::OnTime);
  void Cancel(EventId id);
  std::optional<uint64_t> NextDue() const;
  // The earliest event that must run on time, passing over `passOver` (an
  // event whose owner says it may wait this once). Only a few events that
  // may wait (a few dozen ticks at most) lie before it, so a scan will do.
  std::optional<uint64_t> NextOnTimeDue(EventId passOver = 0) const;

  // Runs the earliest event if it is due now; true if one ran. With
  // `onTimeOnly`, an earliest event that may wait stays queued.
  bool RunOneDue(bool onTimeOnly = false);
  // Moves the board's clock on.
  void Advance(uint64_t ns) { now_ += ns; }
  // Moves the board's clock to the next event, at most `maxWaitNs` on. Does
  // not run the event, and does not sleep.
  void WaitForNext(uint64_t maxWaitNs);

  // The wall clock the real clock follows (nanoseconds from any origin):
  // the steady clock, or a test's own, which moves only when it says. The
  // board's clock stands at the switch-on on the new wall clock's reading.
  using WallSource = std::function<uint64_t()>;
  void SetWallSource(WallSource source);

 private:
  ClockKind kind_;
  uint64_t now_ = 0;
  uint64_t switchOnNs_ = 0;
  WallSource wall_;
  uint64_t realStart_ = 0;
  uint64_t ranThrough_ = UINT64_MAX;  // every event up to this time has run
  uint64_t nextSeq_ = 1;
  struct Event {
    std::function<void()> action;
    Lateness lateness;
  };
  std::map<std::pair<uint64_t, uint64_t>, Event> events_;  // (time, id) -> event
  std::map<EventId, uint64_t> timeOf_;
};

}  // namespace knuffix::platform
