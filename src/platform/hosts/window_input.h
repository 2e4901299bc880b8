// Where a window's input arrives: the display connection's socket, which a
// waiting host can sleep on. Kept apart from the host, since the display
// system's headers define names as macros.
#pragma once
#include <SDL.h>

namespace knuffix::platform::hosts {

// The file descriptor on which input for `window` arrives, or -1 where the
// video driver does not say (only the X11 driver does).
int WindowInputDescriptor(SDL_Window* window);

}  // namespace knuffix::platform::hosts
