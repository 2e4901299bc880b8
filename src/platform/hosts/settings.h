// The host settings a program reads from its environment, checked before
// anything runs: a malformed one is a one-line reason.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/hosts/hosts.h"
#include "platform/hosts/screen_fit.h"

namespace knuffix::platform::hosts {

// KNUFFIX_DRIVES: `C=/path;D=/path`, letters A-Y, each path an existing
// folder. Z: is always "/", C: is `home` unless the text names it; with an
// empty `home` the text must name C:.
bool ParseDrives(std::string_view text, const std::string& home, std::map<char, std::string>& drives,
                 std::string& error);

// KNUFFIX_LIMIT: a positive number of virtual seconds, as nanoseconds.
bool ParseLimit(std::string_view text, uint64_t& ns, std::string& error);

// KNUFFIX_RENDERER: `auto`, `software` or `accelerated`, who scales the picture.
bool ParseRenderer(std::string_view text, Renderer& renderer, std::string& error);

// KNUFFIX_AUDIO_FRAMES: the sound device's buffer in frames, 128, 256, 512
// or 1024 (a larger buffer lets the sound server sleep longer, for more
// latency).
bool ParseAudioFrames(std::string_view text, uint16_t& frames, std::string& error);

// KNUFFIX_SCALE: `fill` (the largest 4:3 picture the window holds) or
// `integer` (the largest whole multiple of the mode that fits).
bool ParseScale(std::string_view text, ScaleMode& mode, std::string& error);

// KNUFFIX_FULLSCREEN: `1` starts the window in full screen, `0` as it was left.
bool ParseFullScreen(std::string_view text, bool& fullScreen, std::string& error);

// The whole of a host file that a setting names (KNUFFIX_INPUT), read only
// when it is a regular file of at most `maxBytes`: a device such as
// /dev/zero would never end and a named pipe would wait for a writer.
bool ReadSettingFile(const std::string& path, uint64_t maxBytes, std::string& text, std::string& error);

}  // namespace knuffix::platform::hosts
