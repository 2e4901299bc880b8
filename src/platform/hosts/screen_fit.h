// Where a graphics screen goes in a window: on a 4:3 picture (320 x 200 is
// shown as 320 x 240), centred, as large as the window holds (`Fill`) or
// scaled by the largest whole number that fits (`Integer`).
#pragma once

namespace knuffix::platform::hosts {

struct ScreenArea {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const ScreenArea&, const ScreenArea&) = default;
};

enum class ScaleMode { Fill, Integer };

// The height a `width`-pixel mode has on a 4:3 screen.
int AspectHeight(int width, int height);

// The part of an `outW` x `outH` window that shows a `width` x `height` mode.
ScreenArea FitScreen(int outW, int outH, int width, int height, ScaleMode mode);

// The window size for a mode: a whole-number multiple close to `preferredWidth`.
ScreenArea PreferredWindow(int width, int height, int preferredWidth);

}  // namespace knuffix::platform::hosts
