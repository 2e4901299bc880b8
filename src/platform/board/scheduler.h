// One clock for the whole board, real or virtual, and the queue of device
// events (PIT ticks, retrace edges, sound block ends, scripted input).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace knuffix::platform {

enum class ClockKind { Virtual, Real };

class Scheduler {
 public:
  using EventId = uint64_t;
  static constexpr uint64_t kMs = 1'000'000;
  static constexpr uint64_t kUs = 1'000;

  explicit Scheduler(ClockKind kind);

  ClockKind Kind() const { return kind_; }
  // Nanoseconds since the board was switched on.
  uint64_t Now() const;

  EventId At(uint64_t timeNs, std::function<void()> action);
  void Cancel(EventId id);
  std::optional<uint64_t> NextDue() const;

  // Runs the earliest event if it is due now; true if one ran.
  bool RunOneDue();
  // Moves the virtual clock on (a no-op on the real clock).
  void Advance(uint64_t ns);
  // Waits for the next event, at most `maxWaitNs`: the virtual clock jumps,
  // the real clock sleeps. Does not run the event.
  void WaitForNext(uint64_t maxWaitNs);

 private:
  ClockKind kind_;
  uint64_t virtualNow_ = 0;
  uint64_t realStart_ = 0;
  uint64_t nextSeq_ = 1;
  std::map<std::pair<uint64_t, uint64_t>, std::function<void()>> events_;
  std::map<EventId, uint64_t> timeOf_;
};

}  // namespace knuffix::platform
