/*
 * Turns X errors about vanished windows into a flag that a caller can poll, and finds the socket a
 * window's input arrives on. The error handler sets the flag and TakeLostWindow clears it as it
 * reads; other errors go on to the handler installed before.
 */
#ifdef KNUFFIX_HAVE_SDL
#include "platform/hosts/window_input.h"

#include <SDL_syswm.h>

#include <atomic>

namespace knuffix::platform::hosts {
namespace {

std::atomic<bool> windowLost{false};

#if defined(SDL_VIDEO_DRIVER_X11) && defined(KNUFFIX_HAVE_X11)
XErrorHandler previousHandler = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    windowLost = true;
    return 0;
  }
  return previousHandler ? previousHandler(display, error) : 0;
}
#endif

}  // namespace

void NoteLostWindows() {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(KNUFFIX_HAVE_X11)
  XErrorHandler before = XSetErrorHandler(OnXError);
  // On a repeated call XSetErrorHandler returns OnXError itself; storing that would make the
  // handler call itself without end.
  if (before != OnXError) previousHandler = before;
#endif
}

bool TakeLostWindow() { return windowLost.exchange(false); }

void DestroyWindow(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(KNUFFIX_HAVE_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  Display* display = nullptr;
  // The display is fetched first, as the window cannot be asked once destroyed.
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) display = info.info.x11.display;
  SDL_DestroyWindow(window);
  if (display) XSync(display, False);
#else
  SDL_DestroyWindow(window);
#endif
}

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
