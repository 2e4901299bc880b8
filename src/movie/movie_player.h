// The movie player: plays one VD2 movie at a time, a frame per
// ShowNextFrame, straight into a byte-per-pixel destination (the VGA memory
// of mode 13h for the game) and its palette straight into the DAC. The
// caller paces the frames and stops on Esc or when `movieEnded` is set:
//
//   player.OpenMovie("MOVIE\\intro.vd2", {0xA000, 0}, 320, 0, 20);
//   timer.ResetTicks();
//   while (!player.movieEnded && key != 27) {
//     timer.WaitTicks(60); timer.ResetTicks();
//     player.ShowNextFrame();
//     ... read a key if one is waiting ...
//   }
//   player.CloseMovie();
#pragma once
#include <cstdint>
#include <string_view>

#include "movie/vd2_format.h"
#include "platform/pc/board.h"

namespace knuffix::movie {

using platform::FarPtr;

class MoviePlayer {
 public:
  static constexpr uint32_t kFrameBufferSize = 65535;
  static constexpr FarPtr kVgaMemory{0xA000, 0x0000};

  explicit MoviePlayer(platform::Board& board);

  void InitMovieModule();
  // Opens the movie, sets its palette and shows its first frame. A missing
  // file, a wrong magic, a header cut short or too little conventional
  // memory set `movieError` and leave `movieEnded` set.
  void OpenMovie(std::string_view fileName, FarPtr destination, uint16_t lineWidth, uint16_t x, uint16_t y);
  // Reads one frame and draws it. The end marker sets `movieEnded`; a
  // frame that cannot be read whole closes the file and sets both
  // `movieEnded` and `movieError`. Does nothing while no movie plays.
  void ShowNextFrame();
  void CloseMovie();
  void SetMoviePalette();

  // --- Player state ------------------------------------------------------
  bool fileOpen = false;
  uint16_t movieFile = 0;  // DOS handle while fileOpen
  FarPtr frameBuffer;      // 65,535 bytes of conventional memory, or null
  FarPtr destination = kVgaMemory;
  uint16_t lineWidth = 0;
  uint16_t x = 0, y = 0;
  uint16_t width = 0, height = 0;
  vd2::Palette palette{};
  bool movieEnded = true;
  bool movieError = false;

 private:
  // True when all `count` bytes arrived. In the file header a DOS error
  // status is the run-time library's disk read error, which ends the
  // program; in a frame it is a read error like a short read.
  bool ReadHeader(void* target, uint32_t count);
  bool ReadFrame(void* target, uint32_t count);
  bool ReadFrameToMemory(uint32_t linear, uint32_t count);
  void DrawRaw(const uint8_t* data, uint32_t size);
  void DrawRunLength(const uint8_t* data, uint32_t size);

  platform::Board& board_;
};

}  // namespace knuffix::movie
