// The voice's source: a train of glottal pulses at the pitch F0, with a
// little random jitter (pitch) and shimmer (loudness) from one period to
// the next, a slow vibrato and a slower random wander, as a living voice has.
#pragma once
#include "sounds/noise.h"

namespace knuffix::mkdata {

struct GlottalParams {
  double jitter = 0.01;        // largest change of a period's pitch, as a share
  double shimmer = 0.05;       // largest change of a period's loudness, as a share
  double vibratoRate = 5.5;    // Hz
  double vibratoDepth = 0.015; // share of F0
  // How long the glottis opens and closes, as shares of a period. A pressed,
  // strained voice opens briefly and snaps shut (bright); a lax one opens
  // long and closes softly (dark).
  double opening = 0.40;
  double closing = 0.16;
};

class GlottalSource {
 public:
  GlottalSource(const GlottalParams& params, Noise& noise) : params_(params), noise_(noise) {}
  // The next sample of the pulse train's slope (the pulse as the lips
  // radiate it) at pitch f0 in Hz.
  double Next(double f0);
  // True while the glottis stands open in the current period: breath
  // passes then, so aspiration is loudest in step with the pulses.
  bool IsOpen() const { return phase_ < params_.opening + params_.closing; }

 private:
  double Pulse(double phase) const;
  void StartPeriod();

  GlottalParams params_;
  Noise& noise_;
  double phase_ = 0;    // 0 to 1 through the current period
  double time_ = 0;     // seconds, for the vibrato
  double previous_ = 0; // the pulse's last value
  double periodPitch_ = 1;
  double periodGain_ = 1;
  double drift_ = 0;     // slow wander of the pitch, a share of F0
};

}  // namespace knuffix::mkdata
