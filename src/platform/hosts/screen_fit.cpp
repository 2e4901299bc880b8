/*
 * Works out where a graphics mode's picture sits in a window and how large a new window should be,
 * both from the 4:3 height that AspectHeight derives from the width.
 */
#include "platform/hosts/screen_fit.h"

#include <algorithm>

namespace knuffix::platform::hosts {

int AspectHeight(int width, int height) { return width > 0 ? width * 3 / 4 : height; }

ScreenArea FitScreen(int outW, int outH, int width, int height, ScaleMode mode) {
  int shownH = AspectHeight(width, height);
  if (width <= 0 || shownH <= 0 || outW <= 0 || outH <= 0) return ScreenArea{0, 0, outW, outH};
  // In a window smaller than the picture this is 0, so Integer then falls back to the proportional
  // fit that Fill uses.
  int scale = mode == ScaleMode::Integer ? std::min(outW / width, outH / shownH) : 0;
  int w, h;
  if (scale >= 1) {
    w = width * scale;
    h = shownH * scale;
  } else if (outW * shownH <= outH * width) {  // the window's width decides
    w = outW;
    h = outW * shownH / width;
  } else {
    h = outH;
    w = outH * width / shownH;
  }
  return ScreenArea{(outW - w) / 2, (outH - h) / 2, w, h};
}

ScreenArea PreferredWindow(int width, int height, int preferredWidth) {
  int scale = std::max(1, preferredWidth / std::max(1, width));
  return ScreenArea{0, 0, width * scale, AspectHeight(width, height) * scale};
}

}  // namespace knuffix::platform::hosts
