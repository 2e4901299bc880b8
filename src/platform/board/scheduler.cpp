/*
 * Keeps events in a map ordered by time and then id, so events set for the same moment run in the
 * order they were queued. A second map from id to time lets Cancel rebuild an event's key. Moving
 * the clock and running events are separate steps: WaitForNext only moves now_, and RunOneDue then
 * runs one due event per call.
 */
#include "platform/board/scheduler.h"

#include <chrono>

namespace knuffix::platform {
namespace {

uint64_t SteadyNs() {
  return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

}  // namespace

Scheduler::Scheduler(ClockKind kind, uint64_t switchOnNs)
    : kind_(kind), now_(switchOnNs), switchOnNs_(switchOnNs), wall_(SteadyNs), realStart_(wall_()) {}

uint64_t Scheduler::WallNow() const {
  return kind_ == ClockKind::Virtual ? now_ : switchOnNs_ + (wall_() - realStart_);
}

void Scheduler::SetWallSource(WallSource source) {
  wall_ = std::move(source);
  realStart_ = wall_();
}

Scheduler::EventId Scheduler::At(uint64_t timeNs, std::function<void()> action, Lateness lateness) {
  EventId id = nextSeq_++;
  events_.emplace(std::make_pair(timeNs, id), Event{std::move(action), lateness});
  timeOf_[id] = timeNs;
  return id;
}

void Scheduler::Cancel(EventId id) {
  auto it = timeOf_.find(id);
  if (it == timeOf_.end()) return;
  events_.erase({it->second, id});
  timeOf_.erase(it);
}

std::optional<uint64_t> Scheduler::NextDue() const {
  if (events_.empty()) return std::nullopt;
  return events_.begin()->first.first;
}

std::optional<uint64_t> Scheduler::NextOnTimeDue(EventId passOver) const {
  for (const auto& [key, event] : events_)
    if (event.lateness == Lateness::OnTime && key.second != passOver) return key.first;
  return std::nullopt;
}

bool Scheduler::RunOneDue(bool onTimeOnly) {
  if (events_.empty() || events_.begin()->first.first > Now()) {
    // Nothing is left to run at now_, so InputTime stamps later input one nanosecond on.
    ranThrough_ = now_;
    return false;
  }
  if (onTimeOnly && events_.begin()->second.lateness == Lateness::MayWait) return false;
  // The event leaves both maps before its action runs, so the action can queue new events, and
  // cancelling its own id does nothing.
  auto node = events_.extract(events_.begin());
  timeOf_.erase(node.key().second);
  node.mapped().action();
  return true;
}

void Scheduler::WaitForNext(uint64_t maxWaitNs) {
  uint64_t target = now_ + maxWaitNs;
  if (auto due = NextDue(); due && *due < target) target = *due;
  // An overdue event gives a target behind now_; the clock must not go back to it.
  if (target > now_) now_ = target;
}

}  // namespace knuffix::platform
