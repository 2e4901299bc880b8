// The web build's programs, run under node beside the native ones: with
// KNUFFIX_E2E_WASM naming the folder of knuffix.js, knuffix2.js and
// pxfedit.js, every run of one of those programs is repeated as wasm from
// a copy of the folder it started in, and the two runs must leave the same
// files (captures, audio.wav, knuffix.cfg, pictures), exit code and output.
#pragma once
#include <functional>
#include <string>

#include "e2e/run.h"

namespace knuffix::e2e {

using Runner = std::function<RunResult(const std::string& program, const RunOptions& options)>;

// Runs `program` natively through `run`, and its wasm twin when there is
// one; every difference is a test failure. Returns the native result.
RunResult RunWithWasmTwin(const std::string& program, const RunOptions& options, const Runner& run);

}  // namespace knuffix::e2e
