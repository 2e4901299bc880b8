// A VD2 movie through the movie player, played to its end twice (rows one
// after the other, then the game's placement) and checked against the pure
// decoder: the flags, the picture, the destination's bounds, the buffer.
#include "fuzz/vd2_oracle.h"
#include "harness.h"

using namespace knuffix;

namespace {

struct Context {
  std::unique_ptr<platform::Board> board = testing::MakeBoard({}, fuzz::RunFolder().str());
  movie::MoviePlayer player{*board};
  fuzz::Vd2Playback playback{*board, player};
  Context() { player.InitMovieModule(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Context c;
  fuzz::WriteInput("F.VD2", data, size);
  const std::string fault = c.playback.Check("F.VD2", fuzz::Bytes(data, data + size));
  if (!fault.empty()) std::fprintf(stderr, "%s\n", fault.c_str());
  FUZZ_CHECK(fault.empty());
  return 0;
}
