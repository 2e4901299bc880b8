// A board with the default machine (card at 220h, IRQ 5, DMA 1, mixer), a
// recording host, drive C: in a temporary folder, the flat pool set up and
// a sound module on top.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "flatmem/flat_memory.h"
#include "sound/sound.h"
#include "support/recording_host.h"
#include "support/test_board.h"

namespace knuffix::sound {

class SoundFixture : public ::testing::Test {
 protected:
  explicit SoundFixture(platform::MachineConfig machine = {}) { Build(machine); }

  void Build(platform::MachineConfig machine) {
    sound.reset();
    flat.reset();
    host = std::make_unique<testing::RecordingHost>();
    board = testing::MakeBoard(machine, dir.str(), {}, host.get());
    flat = std::make_unique<flatmem::FlatMemory>(*board);
    flat->InitXms();
    flat->InitFlatMemory(5500);
    sound = std::make_unique<Sound>(*board, *flat);
  }

  static std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(KNUFFIX_FIXTURES) + "/voc/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // A sample of `bytes` placed in the pool, as LoadSample leaves one.
  Sample MakeSample(const std::string& bytes) {
    Sample s;
    EXPECT_TRUE(flat->AllocFlat(s.address, uint32_t(bytes.size() ? bytes.size() : 1)));
    for (size_t i = 0; i < bytes.size(); ++i) flat->PokeFlat(s.address + uint32_t(i), uint8_t(bytes[i]));
    s.length = uint32_t(bytes.size());
    return s;
  }

  void RunFor(uint64_t ns) {
    uint64_t end = board->Now() + ns;
    auto wake = board->sched.At(end, [] {});
    while (board->Now() < end) board->Idle();
    board->sched.Cancel(wake);
  }

  testing::TempDir dir;
  std::unique_ptr<testing::RecordingHost> host;
  std::unique_ptr<platform::Board> board;
  std::unique_ptr<flatmem::FlatMemory> flat;
  std::unique_ptr<Sound> sound;
};

}  // namespace knuffix::sound
