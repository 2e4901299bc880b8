// Every real-number computation of the game, written once for any real
// type R with the interface of HardReal (the processor) and SoftReal (the
// second build). The game calls these with `Real`; the tests run them with
// both forms and compare.
#pragma once
#include <algorithm>
#include <cstdint>

namespace knuffix::play::numbers {

// sin(a x pi / 180) x 512 and the same with cos, rounded: the background's
// fixed-point tables (9 fraction bits) for whole degrees a.
template <class R>
int32_t SineEntry(int32_t a) {
  return ((R(a) * R::Pi() / R(180)).Sin() * R(512)).Round();
}
template <class R>
int32_t CosineEntry(int32_t a) {
  return ((R(a) * R::Pi() / R(180)).Cos() * R(512)).Round();
}

// The slider is 290 pixels wide; `sliderMax` + 1 values share it.
template <class R>
R SliderStep(int32_t sliderMax) {
  return R(290) / R(sliderMax);
}
// The value under the mouse: mouseX / step rounded, at most sliderMax.
template <class R>
int32_t SliderValueAt(int32_t mouseX, int32_t sliderMax) {
  return std::min((R(mouseX) / SliderStep<R>(sliderMax)).Round(), sliderMax);
}
// Where the knob of `value` stands on the screen.
template <class R>
int32_t KnobX(int32_t value, int32_t sliderMax) {
  return (R(value) * SliderStep<R>(sliderMax)).Round() + 15;
}
// Where the mouse goes when a slider opens at `value`.
template <class R>
int32_t SliderMouseX(int32_t value, int32_t sliderMax) {
  return (R(value) * R(290) / R(sliderMax)).Round();
}

// The speed slider shows frames per second minus 25; 1820 ticks are a second.
template <class R>
int32_t SpeedSliderValue(int32_t frameTicks) {
  return (R(1820) / R(frameTicks)).Round() - 25;
}
template <class R>
int32_t FrameTicksForSpeed(int32_t value) {
  return (R(1820) / R(value + 25)).Round();
}

// The time bar: what is left of the game in thousandths, and the bar's
// width in pixels for it (0.316 pixels a thousandth).
template <class R>
int32_t TimeFraction(int32_t timeLeft, int32_t gameLength) {
  return (R(timeLeft * 1000) / R(gameLength)).Round();
}
template <class R>
int32_t TimeBarWidth(int32_t timeFraction) {
  return (R(timeFraction) * R::Ratio(316, 1000)).Round();
}

}  // namespace knuffix::play::numbers
