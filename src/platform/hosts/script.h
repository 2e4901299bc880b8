// The input script of a headless run: one event a line, `<ms> <event>
// [args]`, ms being virtual milliseconds since the board was switched on.
// Lines whose first word starts with `#` are comments, and so is whatever
// follows a complete event after a `#`.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hosts/keys.h"

namespace knuffix::platform::hosts {

enum class ScriptAction { Move, Press, Release, Key, Text, Capture, Quit };

struct ScriptEvent {
  uint64_t ms = 0;
  ScriptAction action = ScriptAction::Quit;
  int x = 0, y = 0;           // Move
  int button = 0;             // Press, Release: 0 left, 1 right
  std::vector<BiosKey> keys;  // Key (one), Text (one per character)
  std::string name;           // Capture: file name without extension
};

struct ScriptLine {
  bool hasEvent = false;  // false for blank and comment lines
  ScriptEvent event;
};

// Parses one line. Returns false and a one-line reason in `error` when the
// line is malformed.
bool ParseScriptLine(std::string_view line, ScriptLine& out, std::string& error);

struct Script {
  std::vector<ScriptEvent> events;
};

// Parses a whole script. On the first bad line returns false with its
// 1-based number in `errorLine` and the reason in `error`.
bool ParseScript(std::string_view text, Script& out, size_t& errorLine, std::string& error);

}  // namespace knuffix::platform::hosts
