// Two-pole filters: the resonator that shapes a formant, and a band-pass
// for noise. Both may be retuned at every sample.
#pragma once

namespace knuffix::mkdata {

// A formant: a peak at `frequency` of width `bandwidth` (Hz), gain 1 at 0 Hz,
// so a cascade of them gives the vowel's natural balance of formants.
class Resonator {
 public:
  void Tune(double frequency, double bandwidth);
  double Process(double x);

 private:
  double a_ = 1, b_ = 0, c_ = 0;
  double y1_ = 0, y2_ = 0;
};

// A band-pass with gain 1 at `frequency` and none at 0 Hz or at half the rate.
class BandPass {
 public:
  void Tune(double frequency, double bandwidth);
  double Process(double x);

 private:
  double gain_ = 0, b_ = 0, c_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

}  // namespace knuffix::mkdata
