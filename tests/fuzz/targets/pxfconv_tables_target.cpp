// pxfconv's rat position tables, both ways: a table file (GRAPHICS\*.dat)
// and its text form. Whatever either reader accepts writes back to bytes or
// text that read as the same table; whatever it refuses comes with a reason.
// The first input byte chooses which reader gets the rest.
#include <string_view>

#include "harness.h"
#include "position_table.h"

using namespace knuffix::pxfconv;

namespace {

bool Same(const std::vector<Position>& a, const std::vector<Position>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

void CheckTextRoundTrip(const std::vector<Position>& table) {
  std::vector<Position> again;
  std::string error;
  FUZZ_CHECK(PositionsFromText(PositionsToText(table, "fuzz.dat"), again, error));
  FUZZ_CHECK(Same(table, again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  std::vector<Position> table;
  std::string error;
  if (data[0] & 1) {
    std::vector<std::string> warnings;
    if (!ReadPositionTable(rest, table, error, warnings)) {
      FUZZ_CHECK(!error.empty());
      return 0;
    }
    FUZZ_CHECK(table.size() * kPositionRecordSize == rest.size());
    std::vector<Position> again;
    std::vector<std::string> none;
    FUZZ_CHECK(ReadPositionTable(WritePositionTable(table), again, error, none));
    FUZZ_CHECK(none.empty() && Same(table, again));
    CheckTextRoundTrip(table);
    return 0;
  }
  const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
  if (!PositionsFromText(text, table, error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  CheckTextRoundTrip(table);
  return 0;
}
