// Building the host a program runs on: the SDL window (the default), the
// terminal, or the headless host of tests and measurements.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/board/host.h"
#include "platform/hosts/screen_fit.h"
#include "platform/hosts/script.h"

namespace knuffix::platform::hosts {

class Recorder;

enum class HostKind { Sdl, Terminal, Headless };

// "sdl", "terminal" or "headless"; nullopt for anything else.
std::optional<HostKind> HostKindFromName(std::string_view name);

// KNUFFIX_RENDERER: `auto`, `software` or `accelerated`.
enum class Renderer { Automatic, Software, Accelerated };

struct HostOptions {
  std::string programName{};  // for messages on stderr
  Script script{};            // scripted input (headless)
  std::string captureDir{};   // folder for captures and audio.wav; empty: none
  // sdl: who scales the picture: the host on the processor, the GPU, or
  // the GPU where the display offers a hardware one.
  Renderer renderer = Renderer::Automatic;
  uint16_t audioFrames = 256;         // sdl: the sound device's buffer, in frames
  Recorder* recorder = nullptr;       // KNUFFIX_RECORD: notes the screenshots and captures taken
  ScaleMode scale = ScaleMode::Fill;  // sdl: how the picture fills the window
  bool startFullScreen = false;       // sdl: the window opens in full screen
  std::string windowTitle{};          // sdl: the window's title
};

std::unique_ptr<Host> MakeHost(HostKind kind, HostOptions options);

}  // namespace knuffix::platform::hosts
