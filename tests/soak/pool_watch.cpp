/*
 * Takes snapshots of the memory pool and reports which games left it different. Of copies the
 * block list out of the pool, Look keeps the first copy as the yardstick and compares each later
 * one with it, and Summary turns the counts and differences into one line, which SplitStderr takes
 * apart again.
 */
#include "soak/pool_watch.h"

namespace knuffix::soak {

PoolState PoolState::Of(const flatmem::FlatMemory& flat) {
  PoolState s;
  s.freeBytes = flat.freeBytes;
  // Entry 0 leads the list in address order; a descriptor table that
  // loops is cut off after as many steps as there are descriptors.
  int i = 0;
  for (int steps = 0; i >= 0 && steps < flatmem::FlatMemory::kDescriptors; ++steps) {
    const flatmem::BlockDescriptor& d = flat.blocks[size_t(i)];
    s.blocks.push_back({d.start, d.size});
    i = d.next;
  }
  return s;
}

std::string PoolState::Describe() const {
  return std::to_string(blocks.size()) + " blocks, " + std::to_string(freeBytes) + " bytes free";
}

void PoolWatch::Look(const flatmem::FlatMemory& flat, GameEnd end) { Look(PoolState::Of(flat), end); }

void PoolWatch::Look(const PoolState& state, GameEnd end) {
  if (!started_) {
    started_ = true;
    first_ = state;
    return;
  }
  ++games_;
  ++ends_[int(end)];
  // Compared with the first look, not the previous one: a block left behind by game 2 is reported
  // after game 3 too, as long as it stays.
  if (!(state == first_)) changedAfter_.push_back("game " + std::to_string(games_) + ": " + state.Describe());
}

std::string PoolWatch::Summary() const {
  // In the order of GameEnd, whose values index ends_.
  static constexpr const char* kNames[kGameEnds] = {"lost", "won", "outro", "esc", "quit"};
  std::string s = "soak: games " + std::to_string(games_) + " (";
  for (int i = 0; i < kGameEnds; ++i) s += std::string(i ? ", " : "") + kNames[i] + " " + std::to_string(ends_[i]);
  s += "), pool " + first_.Describe();
  if (changedAfter_.empty()) return s + ", unchanged";
  s += ", changed after";
  constexpr size_t kNamed = 3;  // the first few tell the story
  for (size_t i = 0; i < changedAfter_.size() && i < kNamed; ++i) s += " " + changedAfter_[i] + ";";
  if (changedAfter_.size() > kNamed) s += " and " + std::to_string(changedAfter_.size() - kNamed) + " more games";
  return s;
}

}  // namespace knuffix::soak
