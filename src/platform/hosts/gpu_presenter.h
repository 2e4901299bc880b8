// The picture scaled by the GPU: the mode's pixels are uploaded as they
// are, enlarged by whole numbers with sharp pixels into a texture of their
// own, and that texture is drawn smoothly into the window's area. On a real
// GPU this leaves the processor almost nothing to do; under a software GL
// (Mesa's llvmpipe, as on a virtual X server) it costs far more than the
// host's own scaling, so the host takes it only where a GPU is likely.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/devices/vga.h"
#include "platform/hosts/screen_fit.h"

namespace knuffix::platform::hosts {

// True where the window's display can give a process a hardware GL: an X
// server that offers DRI3 (a virtual X server does not), and no
// LIBGL_ALWAYS_SOFTWARE. Loads no GL library.
bool DisplayOffersHardwareGl(SDL_Window* window);

class GpuPresenter {
 public:
  // Null when the window gets no accelerated renderer that draws into textures.
  static std::unique_ptr<GpuPresenter> Create(SDL_Window* window);
  ~GpuPresenter();
  GpuPresenter(const GpuPresenter&) = delete;
  GpuPresenter& operator=(const GpuPresenter&) = delete;

  // The GL renderer's own name ("llvmpipe (LLVM 15.0.6, 256 bits)" for
  // Mesa in software); empty when the driver does not say.
  const std::string& DeviceName() const { return deviceName_; }
  bool IsSoftware() const;
  // The pixel format the mode's pixels are uploaded in.
  static Vga::PixelLayout Layout();

  // Shows `pixels` (a `width` x `height` mode in Layout()) in `area` of the
  // window, black around it: enlarged `factorX` x `factorY` times with
  // sharp pixels, then smoothly to the area's size. Only the source rows of
  // `bands` are uploaded anew unless `whole`. False when the GPU refused.
  bool Present(const uint32_t* pixels, int width, int height, const std::vector<std::pair<int, int>>& bands,
               const ScreenArea& area, int factorX, int factorY, bool whole);

 private:
  explicit GpuPresenter(SDL_Renderer* renderer);
  bool PrepareTextures(int width, int height, int factorX, int factorY);

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* source_ = nullptr;    // the mode's pixels, drawn sharp
  SDL_Texture* enlarged_ = nullptr;  // their whole-number enlargement, drawn smooth
  int width_ = 0, height_ = 0, factorX_ = 0, factorY_ = 0;
  std::string deviceName_;
};

}  // namespace knuffix::platform::hosts
