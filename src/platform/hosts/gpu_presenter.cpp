/*
 * Draws a picture into an SDL window in two passes: sharp into an enlarged texture, then smoothly
 * from there into the window. Create makes sure the renderer can do this before an object exists.
 * Present runs once per picture and has PrepareTextures keep or rebuild the two textures; because
 * their contents survive between calls, it can upload just the changed rows. The object owns the
 * renderer and textures, but does not keep the window.
 */
#ifdef KNUFFIX_HAVE_SDL
#include "platform/hosts/gpu_presenter.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>

namespace knuffix::platform::hosts {
namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // glGetString's name for the renderer's own name

// The name the window's GL context gives itself, while it is current.
std::string GlRendererName() {
  using GetString = const unsigned char* (*)(unsigned);
  // The function is fetched through SDL, so no GL library has to be linked. Its answer means
  // something only while a context is current, hence the second check below.
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString || !SDL_GL_GetCurrentContext()) return {};
  const unsigned char* name = getString(kGlRenderer);
  return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

}  // namespace

bool DisplayOffersHardwareGl(SDL_Window* window) {
  const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  // An unset or empty variable and the value "0" let the test go on; other values mean software.
  if (software && *software && std::string(software) != "0") return false;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL expects the caller's version in the structure before it fills in the rest.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // SDL has loaded the X library for its window; it is asked, not linked.
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!x11) return false;
  using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  auto query = reinterpret_cast<QueryExtension>(dlsym(x11, "XQueryExtension"));
  int opcode = 0, event = 0, error = 0;
  bool dri3 = query && query(info.info.x11.display, "DRI3", &opcode, &event, &error);
  // This gives back only the reference dlopen added; SDL's own keeps the library loaded.
  dlclose(x11);
  return dri3;
#else
  (void)window;
  return false;
#endif
}

std::unique_ptr<GpuPresenter> GpuPresenter::Create(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer) return nullptr;
  SDL_RendererInfo info{};
  const Uint32 needed = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
  // The flags are read back from the renderer that was really made, since Present cannot work
  // without a texture as its target.
  if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & needed) != needed) {
    SDL_SetError("no accelerated renderer that draws into textures");
    SDL_DestroyRenderer(renderer);
    return nullptr;
  }
  return std::unique_ptr<GpuPresenter>(new GpuPresenter(renderer));
}

// The name is read once, straight after the renderer was made, because GlRendererName needs a
// current GL context. Without one the name stays empty.
GpuPresenter::GpuPresenter(SDL_Renderer* renderer) : renderer_(renderer), deviceName_(GlRendererName()) {}

GpuPresenter::~GpuPresenter() {
  // The textures go first: destroying the renderer frees the textures it still has, and these
  // pointers would then be stale.
  if (source_) SDL_DestroyTexture(source_);
  if (enlarged_) SDL_DestroyTexture(enlarged_);
  SDL_DestroyRenderer(renderer_);
}

// Searches for parts of the name, as the driver adds versions and other details to it. An empty
// name matches none and counts as not software.
bool GpuPresenter::IsSoftware() const {
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (deviceName_.find(name) != std::string::npos) return true;
  return false;
}

Vga::PixelLayout GpuPresenter::Layout() {
  Vga::PixelLayout layout;  // SDL_PIXELFORMAT_ARGB8888
  // Each pixel is 0xAARRGGBB, so opaque red is 0xFFFF0000.
  layout.redShift = 16;
  layout.greenShift = 8;
  layout.blueShift = 0;
  layout.opaque = 0xFF000000u;
  return layout;
}

bool GpuPresenter::PrepareTextures(int width, int height, int factorX, int factorY) {
  // With the same size and factors the textures stay, and so does the picture in them, on which an
  // upload of single bands relies.
  if (source_ && width == width_ && height == height_ && factorX == factorX_ && factorY == factorY_) return true;
  if (source_) SDL_DestroyTexture(source_);
  if (enlarged_) SDL_DestroyTexture(enlarged_);
  source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width * factorX,
                                height * factorY);
  if (!source_ || !enlarged_) {
    // One texture may exist without the other here. A width of 0 makes the next call miss the
    // comparison above, destroy the survivor and try again.
    width_ = height_ = 0;
    return false;
  }
  SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
  SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
  width_ = width;
  height_ = height;
  factorX_ = factorX;
  factorY_ = factorY;
  return true;
}

bool GpuPresenter::Present(const uint32_t* pixels, int width, int height,
                           const std::vector<std::pair<int, int>>& bands, const ScreenArea& area, int factorX,
                           int factorY, bool whole) {
  SDL_RendererInfo info{};
  // With a limit of 2048 and a width of 320, a factor of 8 becomes 2048 / 320 = 6. The outer max
  // keeps the factor at 1 or more, even for a picture wider than the limit.
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0) {
    // The enlargement never outgrows what the GPU can hold.
    factorX = std::max(1, std::min(factorX, info.max_texture_width / std::max(width, 1)));
    factorY = std::max(1, std::min(factorY, info.max_texture_height / std::max(height, 1)));
  }
  // This must be worked out before PrepareTextures stores the new sizes. A new texture has no
  // defined contents, so it needs every row whatever the bands say.
  const bool fresh = !source_ || width != width_ || height != height_ || factorX != factorX_ || factorY != factorY_;
  if (!PrepareTextures(width, height, factorX, factorY)) return false;
  const int pitch = width * 4;
  if (whole || fresh) {
    if (SDL_UpdateTexture(source_, nullptr, pixels, pitch) != 0) return false;
  } else {
    for (auto [first, last] : bands) {
      // Both ends of a band belong to it: 10 to 12 is 3 rows. The source pointer advances in
      // pixels, while the pitch is in bytes.
      SDL_Rect rows{0, first, width, last - first + 1};
      if (SDL_UpdateTexture(source_, &rows, pixels + size_t(first) * size_t(width), pitch) != 0) return false;
    }
  }
  if (SDL_SetRenderTarget(renderer_, enlarged_) != 0) return false;
  SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
  // A null target means the window again. It is cleared as a whole because the area may not cover
  // it and the last frame's contents cannot be relied on after a present.
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect to{area.x, area.y, area.w, area.h};
  SDL_RenderCopy(renderer_, enlarged_, nullptr, &to);
  SDL_RenderPresent(renderer_);
  return true;
}

}  // namespace knuffix::platform::hosts
#endif  // KNUFFIX_HAVE_SDL
