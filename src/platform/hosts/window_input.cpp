#ifdef KNUFFIX_HAVE_SDL
#include "platform/hosts/window_input.h"

#include <SDL_syswm.h>

namespace knuffix::platform::hosts {

int WindowInputDescriptor(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    return ConnectionNumber(info.info.x11.display);
#else
  (void)window;
#endif
  return -1;
}

}  // namespace knuffix::platform::hosts
#endif  // KNUFFIX_HAVE_SDL
