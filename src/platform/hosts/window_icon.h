// The icon a task bar shows for the window: the rat of the desktop entry,
// built into the program.
#pragma once
#include <SDL.h>

namespace knuffix::platform::hosts {

void SetWindowIcon(SDL_Window* window);

}  // namespace knuffix::platform::hosts
