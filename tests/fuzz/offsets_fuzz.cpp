// Rat position tables through LoadOffsetTable: a file holding the records
// asked for fills exactly those table entries with their x and y; a shorter
// one stops with its line; no request writes outside the table it is given.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "mutator.h"
#include "shell/knuffix.h"
#include "shell/resources_loader.h"
#include "support/recording_host.h"
#include "support/test_board.h"

namespace knuffix::fuzz {
namespace {

using shell::PictureOffset;

class OffsetsFuzz : public ::testing::Test {
 protected:
  OffsetsFuzz()
      : board(testing::MakeBoard({}, dir.str(), {}, &host)),
        game(*board),
        loader(*board, game.flat, game.graphics, game.sound, game.archive, resources) {}

  // Table entries 2..31 of `slots`, the two at each end guard the rest.
  void Check(const Bytes& file, int first, int count) {
    dir.Write("R.DAT", std::string(file.begin(), file.end()));
    std::array<PictureOffset, 34> slots;
    slots.fill({0x5A5A, 0x5A5A});
    const std::span<PictureOffset> table(slots.data() + 2, 30);
    host.stream.clear();
    bool returned = false;
    const int code = testing::RunAsProgram(*board, [&] {
      loader.LoadOffsetTable("R", table, first, count);
      returned = true;
    });
    ASSERT_EQ(code, 0);
    // What may be asked for is cut to the table.
    const size_t from = size_t(std::clamp(first, 0, 30));
    const size_t records = size_t(std::clamp(count, 0, 30 - int(from)));
    ASSERT_EQ(returned, file.size() >= records * 8) << file.size() << " bytes, " << first << "+" << count;
    if (!returned) {
      ASSERT_EQ(host.Lines(), std::vector<std::string>{"Fehler beim Laden von R.dat!"});
    }
    for (size_t k = 0; k < slots.size(); ++k) {
      const bool filled = k >= 2 + from && k < 2 + from + records && (k - 2 - from + 1) * 8 <= file.size();
      if (!filled) {
        ASSERT_EQ(slots[k].x, 0x5A5A) << "entry " << k << " was written";
        continue;
      }
      const size_t r = (k - 2 - from) * 8;
      ASSERT_EQ(slots[k].x, int16_t(file[r] | file[r + 1] << 8)) << k;
      ASSERT_EQ(slots[k].y, int16_t(file[r + 2] | file[r + 3] << 8)) << k;
    }
  }

  testing::TempDir dir;
  testing::RecordingHost host;
  std::unique_ptr<platform::Board> board;
  shell::Knuffix game;
  shell::Resources resources;
  shell::ResourceLoader loader;
};

Bytes Table(int records) {
  Bytes b;
  for (int k = 0; k < records; ++k)
    b.insert(b.end(), {uint8_t(k * 37), uint8_t(0x80 + k), uint8_t(k), uint8_t(0xFF - k), 1, 2, 3, 4});
  return b;
}

TEST_F(OffsetsFuzz, EveryCutOfATable) {
  const Bytes seed = Table(20);
  for (size_t n = 0; n <= seed.size(); ++n) {
    Check(Bytes(seed.begin(), seed.begin() + long(n)), 0, 20);
    if (HasFatalFailure()) return;
  }
}

TEST_F(OffsetsFuzz, DamagedTablesAndRequestsPastTheTable) {
  Mutator m(0x4F46);
  const Bytes seeds[] = {Table(20), Table(10), Table(30), {}};
  const int requests[][2] = {{0, 20}, {20, 10}, {25, 10}, {0, 40}, {-3, 5}, {31, 2}, {5, -1}};
  for (int i = 0; i < 700; ++i) {
    const auto& request = requests[size_t(i) % std::size(requests)];
    Check(m.Mutate(seeds[size_t(i) % std::size(seeds)]), request[0], request[1]);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace knuffix::fuzz
