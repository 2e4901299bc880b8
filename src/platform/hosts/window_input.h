// Where a window's input arrives: the display connection's socket, which a
// waiting host can sleep on. Kept apart from the host, since the display
// system's headers define names as macros.
#pragma once
#include <SDL.h>

namespace knuffix::platform::hosts {

// The file descriptor on which input for `window` arrives, or -1 where the
// video driver does not say (only the X11 driver does).
int WindowInputDescriptor(SDL_Window* window);

// From now on an X error about a window that is gone (destroyed from
// outside) is noted instead of ending the process.
void NoteLostWindows();
// Whether such an error came since the last call.
bool TakeLostWindow();
// Destroys `window` and waits for the display's answer, so that an error
// about a window already gone still meets the handler above (SDL puts the
// default one back, which ends the process, before it lets the display go).
void DestroyWindow(SDL_Window* window);

}  // namespace knuffix::platform::hosts
