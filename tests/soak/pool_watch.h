// Watches the flat memory pool of a running game: the pool as the start-up
// left it, compared after every game. Nothing a game does may allocate or
// free a block, so every look must find the same blocks at the same
// addresses and the same free bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "flatmem/flat_memory.h"

namespace knuffix::soak {

// The allocated blocks in address order and the free total.
struct PoolState {
  struct Block {
    uint32_t start = 0, size = 0;
    friend bool operator==(const Block&, const Block&) = default;
  };
  uint32_t freeBytes = 0;
  std::vector<Block> blocks;
  friend bool operator==(const PoolState&, const PoolState&) = default;

  static PoolState Of(const flatmem::FlatMemory& flat);
  std::string Describe() const;  // "N blocks, F bytes free"
};

// How a game ended, as the game loop left it: its time ran out and it was
// lost, won, or won with the outro; or Esc or a closed window ended it.
enum class GameEnd { Lost, Won, Outro, Esc, Quit };
constexpr int kGameEnds = 5;

class PoolWatch {
 public:
  // The first look is the start-up's pool; every later one follows a game.
  void Look(const flatmem::FlatMemory& flat, GameEnd end);
  // A game ended, then the look found this pool.
  void Look(const PoolState& state, GameEnd end);

  int Games() const { return games_; }
  bool Unchanged() const { return changedAfter_.empty(); }
  // One line for stderr: "soak: games 5 (lost 2, won 1, outro 0, esc 1, quit 1),
  // pool 44 blocks, 123 bytes free, unchanged", or the games after which it differed.
  std::string Summary() const;

 private:
  bool started_ = false;
  PoolState first_;
  int games_ = 0;
  int ends_[kGameEnds] = {};
  std::vector<std::string> changedAfter_;  // "game 3: 45 blocks, 100 bytes free"
};

}  // namespace knuffix::soak
