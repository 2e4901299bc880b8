// The input script of a headless run: one event a line, `<ms> <event>
// [args]`, ms being milliseconds on the board's clock since it was switched
// on, whole or with up to six decimals (a recording notes the nanosecond).
// Lines whose first word starts with `#` are comments, and so is whatever
// follows a complete event after a `#`.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hosts/keys.h"

namespace knuffix::platform::hosts {

enum class ScriptAction { Move, Press, Release, Key, Text, Capture, Quit };

struct ScriptEvent {
  uint64_t ns = 0;  // the board's time
  ScriptAction action = ScriptAction::Quit;
  int x = 0, y = 0;           // Move
  int button = 0;             // Press, Release: 0 left, 1 right, 2 middle
  std::vector<BiosKey> keys;  // Key (one), Text (one per character)
  std::string name;           // Capture: file name without extension
};

struct ScriptLine {
  bool hasEvent = false;  // false for blank and comment lines
  ScriptEvent event;
  // `switchon MS`: where the board's clock starts, as a recording noted it.
  std::optional<uint64_t> switchOnNs;
};

// Parses one line. Returns false and a one-line reason in `error` when the
// line is malformed.
bool ParseScriptLine(std::string_view line, ScriptLine& out, std::string& error);

struct SkippedLine {
  size_t number = 0;  // 1-based
  std::string reason;
};

// The most a script file may hold; a larger one is refused before it is read.
constexpr uint64_t kMaxScriptBytes = 64ull << 20;
// A `switchon` time lies within a day.
constexpr uint64_t kSwitchOnBoundNs = 86'400'000'000'000ull;

struct Script {
  std::vector<ScriptEvent> events;
  uint64_t switchOnNs = 0;  // the board's clock at the start (`switchon`)
  std::vector<SkippedLine> skipped;  // damaged lines and unknown events, left out
};

// Parses a whole script. A damaged line, or one with an event this reader
// does not know, is left out and listed in `skipped`: the rest still plays.
void ParseScript(std::string_view text, Script& out);

// The script's own words for a key: its name, its character, 0xNN for a
// character whose key the reader finds by itself, else 0xSSCC (scan code
// and character). ParseScriptLine reads each back as the same key.
std::string ScriptKeyWord(BiosKey key);
// A board time as a script writes it: milliseconds, with the decimals
// that are not zero.
std::string ScriptTime(uint64_t ns);

}  // namespace knuffix::platform::hosts
