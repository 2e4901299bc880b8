// Shapes over time: a piecewise linear curve through given points, and the
// finishing touches every effect gets (loudness to a peak, soft ends).
#pragma once
#include <initializer_list>
#include <vector>

#include "sounds/signal.h"

namespace knuffix::mkdata {

struct Point {
  double time;  // seconds
  double value;
};

// Linear between the points (in time order), constant before the first and
// after the last.
class Envelope {
 public:
  Envelope(std::initializer_list<Point> points) : points_(points) {}
  explicit Envelope(std::vector<Point> points) : points_(std::move(points)) {}
  double At(double time) const;

 private:
  std::vector<Point> points_;
};

// Scales the signal so that its largest sample is `peak` (of full scale 1).
void Normalize(Signal& signal, double peak);

// Raised-cosine fades over the first `inSeconds` and the last `outSeconds`,
// so that nothing clicks.
void ApplyFades(Signal& signal, double inSeconds, double outSeconds);

}  // namespace knuffix::mkdata
