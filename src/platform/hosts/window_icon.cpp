/*
 * Decodes the built-in PNG to RGBA pixels and hands them to SDL as the window's icon. Without
 * KNUFFIX_HAVE_WINDOW_ICON it does nothing, and a failed step leaves the window's icon as it was.
 */
#ifdef KNUFFIX_HAVE_SDL
#include "platform/hosts/window_icon.h"

#include <png.h>

#include <cstddef>
#include <vector>

namespace knuffix::platform::hosts {

#ifdef KNUFFIX_HAVE_WINDOW_ICON
extern const unsigned char kWindowIconPng[];
extern const size_t kWindowIconPngSize;
#endif

void SetWindowIcon(SDL_Window* window) {
#ifdef KNUFFIX_HAVE_WINDOW_ICON
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, kWindowIconPng, kWindowIconPngSize)) return;
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return;
  // The surface borrows the pixels rather than copying them, so the vector must outlive it.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), int(image.width), int(image.height), 32,
                                                         int(image.width) * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
#else
  (void)window;
#endif
}

}  // namespace knuffix::platform::hosts
#endif  // KNUFFIX_HAVE_SDL
