// A rat position table through LoadOffsetTable, asked for as the game asks
// (20 records from entry 0, 10 from entry 20) and for more than the table
// holds: only entries of the table given are written, with the records' x
// and y, and a file too short stops the load.
#include <algorithm>
#include <array>

#include "harness.h"
#include "shell/knuffix.h"
#include "shell/resources_loader.h"
#include "support/recording_host.h"

using namespace knuffix;

namespace {

struct Context {
  testing::RecordingHost host;
  std::unique_ptr<platform::Board> board = testing::MakeBoard({}, fuzz::RunFolder().str(), {}, &host);
  shell::Knuffix game{*board};
  shell::Resources resources;
  shell::ResourceLoader loader{*board, game.flat, game.graphics, game.sound, game.archive, resources};
};

void Check(Context& c, const uint8_t* data, size_t size, int first, int count) {
  std::array<shell::PictureOffset, 34> slots;
  slots.fill({0x5A5A, 0x5A5A});  // two guards at each end of the 30 entries
  bool returned = false;
  testing::RunAsProgram(*c.board, [&] {
    c.loader.LoadOffsetTable("R", std::span(slots).subspan(2, 30), first, count);
    returned = true;
  });
  c.host.stream.clear();
  const size_t from = size_t(std::clamp(first, 0, 30));
  const size_t records = size_t(std::clamp(count, 0, 30 - int(from)));
  FUZZ_CHECK(returned == (size >= records * 8));
  for (size_t k = 0; k < slots.size(); ++k) {
    const bool read = k >= 2 + from && k < 2 + from + records && (k - 2 - from + 1) * 8 <= size;
    if (!read) {
      FUZZ_CHECK(slots[k].x == 0x5A5A && slots[k].y == 0x5A5A);
      continue;
    }
    const uint8_t* r = data + (k - 2 - from) * 8;
    FUZZ_CHECK(slots[k].x == int16_t(r[0] | r[1] << 8) && slots[k].y == int16_t(r[2] | r[3] << 8));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Context c;
  fuzz::WriteInput("R.DAT", data, size);
  Check(c, data, size, 0, 20);
  Check(c, data, size, 20, 10);
  Check(c, data, size, 25, 10);
  return 0;
}
