// Pieces of the field that other pictures reuse (the movies, previews).
#pragma once
#include "art/canvas.h"

namespace knuffix::mkdata::art {

// One hole of the field: the earth mound filling its rectangle, the opening.
void DrawHole(Canvas& c, int hole);
// The whole field picture `frame` (0-3) onto a 320 x 200 canvas.
void DrawFieldBase(Canvas& c, int frame);

}  // namespace knuffix::mkdata::art
