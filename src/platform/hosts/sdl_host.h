// The desktop host: the terminal host for text and terminal keys, plus an
// SDL window for the graphics modes (a 4:3 picture: scaled by the largest
// whole number with sharp pixels, then smoothly the rest of the way; a frame
// is converted straight into the window's own pixels, and only the rows
// that changed are drawn and presented;
// Alt+Enter for full screen, no system cursor over it), mouse and keys from
// the window, and the sound card's output, converted to the device's rate,
// through an SDL audio queue.
// Without a display or an audio device it says so once and carries on.
#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/devices/vga.h"
#include "platform/hosts/gpu_presenter.h"
#include "platform/hosts/output_stage.h"
#include "platform/hosts/rate_converter.h"
#include "platform/hosts/screen_fit.h"
#include "platform/hosts/screen_scale.h"
#include "platform/hosts/terminal_host.h"
#include "platform/hosts/window_state.h"

namespace knuffix::platform::hosts {

class SdlHost : public TerminalHost {
 public:
  explicit SdlHost(HostOptions options);
  ~SdlHost() override;

  // Opens the display: without one no program runs in this host.
  bool Start(std::string& why) override;
  void OnSoundCardReset() override;
  void Pump() override;
  // Sleeps on the window's display connection, so that a mouse move or a
  // key ends the wait at once.
  void WaitForInput(uint64_t ns) override;
  // The window's connection, or before there is a window the terminal's.
  bool WatchesInput() const override { return inputFd_ >= 0 || TerminalHost::WatchesInput(); }
  void OnRetrace() override;
  bool ShowsCurrentScreen() override;
  void OnModeChange() override;
  // Moves the desktop pointer to the window point the program's position
  // shows, while the pointer is over the window.
  void OnPointerSet() override;
  void OnSoundOutput(const uint8_t* samples, size_t count, uint32_t rate) override;
  void Finish() override;

  // The sound path's state, for measurements: what waits in the device's
  // queue, and the device frames the board delivered, queued, dropped or
  // repeated to follow the board's clock since the device opened.
  struct AudioState {
    bool open = false;
    uint32_t deviceRate = 0;
    uint32_t deviceBufferFrames = 0;
    size_t queuedFrames = 0;
    uint64_t deliveredFrames = 0, queuedTotalFrames = 0, droppedFrames = 0, repeatedFrames = 0;
    uint64_t blocksRefused = 0;  // queue beyond its bound: the whole block left out
  };
  AudioState Audio() const;

 private:
  bool OpenWindow();
  void CloseWindow();
  void FitWindowToMode();
  void Present(bool always);
  // The GPU's way: the mode's pixels uploaded, enlarged and scaled there.
  void PresentOnGpu(bool whole);
  // Takes the GPU's scaling where the setting asks for it or, by default,
  // where the display offers a hardware GL.
  void ChooseScaler();
  // Puts into bands_ the source rows a present redraws: all of them, or
  // those that changed since the last present. False when none did.
  bool ChooseRowsToRedraw(bool all);
  // Keeps the video memory and DAC just presented, for ChooseRowsToRedraw.
  void RememberShown();
  // Clears the window to black and makes ready what a whole frame is
  // scaled into: the window's pixels, or a staging surface for them.
  bool PrepareTarget(SDL_Surface& surface, const ScreenArea& area, bool direct);
  void HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void MoveMouse(int windowX, int windowY);
  // The window point where the pointer was put for the program, until it
  // moves on: the event of the move itself leaves the driver's position
  // as the program set it.
  std::optional<std::pair<int, int>> warpedTo_;
  bool OpenAudio();
  void CloseAudio();
  void Complain(const char* what, bool& once);

  SDL_Window* window_ = nullptr;
  // The window's place and size outside full screen, kept for the next start.
  std::string statePath_;
  WindowState windowed_;
  std::unique_ptr<GpuPresenter> gpu_;  // when the GPU scales the picture
  int modeW_ = 0, modeH_ = 0;  // the graphics mode's size
  // What the last whole frame was drawn into; a frame after it redraws
  // only the rows that changed.
  SDL_Surface* shownSurface_ = nullptr;
  ScreenArea shownArea_;
  SDL_Surface* staging_ = nullptr;  // for a window whose pixels are not 4 bytes of 8-bit channels
  ScreenScaler scaler_;
  std::vector<std::pair<int, int>> bands_;  // source rows changed, first and last
  std::vector<SDL_Rect> rects_;             // the window's rows redrawn
  uint64_t shownVersion_ = ~uint64_t(0);  // the VGA's screen version on show
  bool videoFailed_ = false;
  bool audioFailed_ = false;
  bool gpuFailed_ = false;
  bool windowShown_ = false;
  uint64_t lastPollNs_ = 0;
  int inputFd_ = -1;  // where the window's input arrives, if the driver says
  Vga::PixelLayout layout_;  // the pixel format the screen is scaled in
  std::vector<uint8_t> shownBytes_;     // the video memory last presented
  std::array<uint8_t, 768> shownDac_{};  // and the DAC it was shown through
  std::vector<uint32_t> renderedPixels_;  // the screen in layout_, kept between frames
  SDL_AudioDeviceID audio_ = 0;
  RateConverter toDeviceRate_;
  std::optional<OutputStage> outputStage_;  // while the device is open
  std::vector<uint8_t> resampled_;
  AudioState audioCounts_;
};

}  // namespace knuffix::platform::hosts
