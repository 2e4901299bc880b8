// A sound under construction: samples from -1 to 1 at the mixer's rate.
#pragma once
#include <cstddef>
#include <vector>

namespace knuffix::mkdata {

using Signal = std::vector<double>;

// The game plays every sample at 1,000,000 / (256 - 211) per second.
constexpr double kRate = 1'000'000.0 / 45.0;
constexpr double kPi = 3.14159265358979323846;

constexpr size_t SamplesFor(double seconds) { return size_t(seconds * kRate + 0.5); }
constexpr double TimeOf(size_t sample) { return double(sample) / kRate; }

// Adds `part` into `into` from sample `at` on, growing `into` as needed.
void MixInto(Signal& into, const Signal& part, size_t at);

}  // namespace knuffix::mkdata
