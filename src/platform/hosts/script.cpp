/*
 * Turns script text into timed input events, and turns keys and times back into the words a script
 * uses. ParseScript cuts the text into lines and hands each to ParseScriptLine, which reads the
 * time and event name through a Cursor and leaves the arguments to ParseArguments. The Cursor
 * carries the position from one helper to the next, so words must be read in the order they stand.
 * A line that fails leaves its reason in the error string, which ParseScript keeps with the line
 * number before going on.
 */
#include "platform/hosts/script.h"

#include <cctype>
#include <charconv>
#include <cstdio>

#include "platform/dos/cp437.h"

namespace knuffix::platform::hosts {
namespace {

// Far beyond any run, and small enough that ms * 1e6 fits in 64 bits.
constexpr uint64_t kMaxMs = 1'000'000'000'000ull;

class Cursor {
 public:
  explicit Cursor(std::string_view s) : s_(s) {}

  void SkipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  bool AtEnd() {
    SkipBlanks();
    return pos_ >= s_.size();
  }
  char Peek() { return AtEnd() ? '\0' : s_[pos_]; }
  // The next run of non-blank characters (empty at the end of the line).
  std::string_view Word() {
    SkipBlanks();
    size_t start = pos_;
    while (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != '\t') ++pos_;
    return s_.substr(start, pos_ - start);
  }
  // A double-quoted string with \" \\ \n \t escapes, without the quotes.
  bool Quoted(std::string& out, std::string& error) {
    SkipBlanks();
    if (pos_ >= s_.size() || s_[pos_] != '"') {
      error = "text needs a double-quoted string";
      return false;
    }
    ++pos_;
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      // The position is now just past the quote, so the caller can check what follows.
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) break;
      char e = s_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        // Enter is character 13 on the keyboard, so a line break in the script's text becomes a
        // carriage return.
        case 'n': out += '\r'; break;
        case 't': out += '\t'; break;
        default:
          error = std::string("unknown escape '\\") + e + "' in text";
          return false;
      }
    }
    error = "text has no closing '\"'";
    return false;
  }

 private:
  // A view of the caller's text, as are the words handed out, so that text must outlive both.
  std::string_view s_;
  size_t pos_ = 0;
};

// The whole word must be a number within min and max. A range failure still leaves the number in
// out, so callers look at it only after true.
bool ParseInt(std::string_view word, long long min, long long max, long long& out) {
  if (word.empty()) return false;
  auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc() && p == word.data() + word.size() && out >= min && out <= max;
}

// Milliseconds, whole or with one to six decimals, to nanoseconds.
bool ParseTime(std::string_view word, uint64_t& ns) {
  // For 12.5 the whole part 12 gives 12,000,000 ns and the decimals 5 are padded with five zeros
  // to 500,000, together 12,500,000 ns.
  std::string_view whole = word.substr(0, word.find('.'));
  long long ms = 0;
  if (!ParseInt(whole, 0, (long long)kMaxMs, ms)) return false;
  ns = uint64_t(ms) * 1'000'000;
  if (whole.size() == word.size()) return true;
  std::string_view decimals = word.substr(whole.size() + 1);
  if (decimals.empty() || decimals.size() > 6) return false;
  uint64_t fraction = 0;
  for (char c : decimals) {
    if (c < '0' || c > '9') return false;
    fraction = fraction * 10 + uint64_t(c - '0');
  }
  for (size_t i = decimals.size(); i < 6; ++i) fraction *= 10;
  ns += fraction;
  // Checked again because decimals can push a time at the limit past it.
  return ns <= kMaxMs * 1'000'000;
}

// A word of the script in a message: control bytes shown as '?', a long
// one cut short, so a reason stays one readable line.
std::string Quote(std::string_view word) {
  constexpr size_t kLongest = 40;
  std::string shown;
  for (char c : word.substr(0, kLongest))
    shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  if (word.size() > kLongest) shown += "...";
  return "'" + shown + "'";
}

bool ParseButton(std::string_view word, int& button, std::string& error) {
  if (word == "left") {
    button = 0;
  } else if (word == "right") {
    button = 1;
  } else if (word == "middle") {
    button = 2;
  } else {
    error = word.empty() ? "missing button (left, right or middle)"
                         : "unknown button " + Quote(word) + " (left, right or middle)";
    return false;
  }
  return true;
}

bool ParseKey(std::string_view word, BiosKey& key, std::string& error) {
  if (word.empty()) {
    error = "missing key";
    return false;
  }
  size_t pos = 0;
  // A single character is tried first, so 5 means the digit key. The position must reach the end
  // of the word, or longer names would match on their first letter.
  if (auto c = NextCp437(word, pos); c && pos == word.size()) {
    if (*c <= ' ' || *c == 0x7F) {
      error = "key " + Quote(word) + " is not a printable character";
      return false;
    }
    key = KeyForCharacter(*c);
    return true;
  }
  // 0xNN: a character, on its own key; 0xSSCC: a scan code and a character.
  if (word.size() >= 3 && word.size() != 5 && word.size() <= 6 && word[0] == '0' &&
      (word[1] == 'x' || word[1] == 'X')) {
    // The length test admits one, two or four digits: 0x41 looks up the key for character 0x41,
    // while 0x1C0D gives scan code 0x1C with character 0x0D. Digits that don't parse go on to the
    // name lookup.
    unsigned value = 0;
    auto digits = word.substr(2);
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (ec == std::errc() && p == digits.data() + digits.size()) {
      key = digits.size() == 4 ? BiosKey{uint8_t(value >> 8), uint8_t(value)}
                               : KeyForCharacter(uint8_t(value));
      return true;
    }
  }
  if (auto named = KeyForName(word)) {
    key = *named;
    return true;
  }
  error = "unknown key " + Quote(word);
  return false;
}

bool ParseText(Cursor& cur, std::vector<BiosKey>& keys, std::string& error) {
  std::string utf8;
  if (!cur.Quoted(utf8, error)) return false;
  for (size_t pos = 0; pos < utf8.size();) {
    auto c = NextCp437(utf8, pos);
    if (!c) {
      error = "text has a character outside code page 437";
      return false;
    }
    keys.push_back(KeyForCharacter(*c));
  }
  return true;
}

// Neither a slash nor a leading dot is accepted, so a name can't point into another folder. The
// cast matters because isalnum is undefined for negative char values.
bool ValidCaptureName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
  return true;
}

// Fills the event's action and arguments but leaves the rest of the line unread, so the caller can
// refuse surplus words. Argument words are taken before any comment check, so "key #" yields the #
// key.
bool ParseArguments(std::string_view name, Cursor& cur, ScriptEvent& ev, std::string& error) {
  if (name == "move") {
    ev.action = ScriptAction::Move;
    long long x = 0, y = 0;
    std::string_view wx = cur.Word(), wy = cur.Word();
    if (!ParseInt(wx, -32768, 32767, x) || !ParseInt(wy, -32768, 32767, y)) {
      error = "move needs two whole numbers X Y";
      return false;
    }
    ev.x = int(x);
    ev.y = int(y);
    return true;
  }
  if (name == "press" || name == "release") {
    ev.action = name == "press" ? ScriptAction::Press : ScriptAction::Release;
    return ParseButton(cur.Word(), ev.button, error);
  }
  if (name == "key") {
    ev.action = ScriptAction::Key;
    BiosKey key;
    if (!ParseKey(cur.Word(), key, error)) return false;
    ev.keys.push_back(key);
    return true;
  }
  if (name == "text") {
    ev.action = ScriptAction::Text;
    return ParseText(cur, ev.keys, error);
  }
  if (name == "capture") {
    ev.action = ScriptAction::Capture;
    std::string_view file = cur.Word();
    if (!ValidCaptureName(file)) {
      error = file.empty() ? "missing capture name"
                           : "capture name " + Quote(file) +
                                 " may hold only letters, digits, '_', '-' and '.'";
      return false;
    }
    ev.name = std::string(file);
    return true;
  }
  if (name == "quit") {
    ev.action = ScriptAction::Quit;
    return true;
  }
  error = "unknown event " + Quote(name);
  return false;
}

}  // namespace

bool ParseScriptLine(std::string_view line, ScriptLine& out, std::string& error) {
  out = ScriptLine{};
  // Lines are split at the line feed alone, so a CRLF file leaves this behind.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  Cursor cur(line);
  if (cur.AtEnd() || cur.Peek() == '#') return true;

  std::string_view msWord = cur.Word();
  if (!ParseTime(msWord, out.event.ns)) {
    error = "time " + Quote(msWord) + " is not a number of milliseconds";
    return false;
  }
  std::string_view name = cur.Word();
  if (name.empty()) {
    error = "missing event after the time";
    return false;
  }
  // The time before switchon must parse but isn't used further: hasEvent stays false, and only
  // switchOnNs reports the line.
  if (name == "switchon") {
    uint64_t at = 0;
    std::string_view word = cur.Word();
    if (!ParseTime(word, at) || at >= kSwitchOnBoundNs) {
      error = "switchon needs the milliseconds of a day";
      return false;
    }
    if (!cur.AtEnd() && cur.Peek() != '#') {
      error = "unexpected " + Quote(cur.Word()) + " after switchon";
      return false;
    }
    out.switchOnNs = at;
    return true;
  }
  if (!ParseArguments(name, cur, out.event, error)) return false;
  if (!cur.AtEnd() && cur.Peek() != '#') {
    error = "unexpected " + Quote(cur.Word()) + " after " + std::string(name);
    return false;
  }
  out.hasEvent = true;
  return true;
}

void ParseScript(std::string_view text, Script& out) {
  out.events.clear();
  out.skipped.clear();
  out.switchOnNs = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark
  size_t number = 0;
  while (!text.empty()) {
    // Blank and comment lines count too, so the number matches the file's.
    ++number;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ScriptLine parsed;
    std::string error;
    if (!ParseScriptLine(line, parsed, error)) {
      out.skipped.push_back({number, std::move(error)});
    } else if (parsed.hasEvent) {
      // Events stay in file order; nothing is sorted by time.
      out.events.push_back(std::move(parsed.event));
    } else if (parsed.switchOnNs) {
      // The last switchon in the script wins.
      out.switchOnNs = *parsed.switchOnNs;
    }
  }
}

std::string ScriptKeyWord(BiosKey key) {
  if (auto name = NameOfKey(key)) return *name;
  const uint8_t c = key.character;
  // The short forms are allowed only when looking the character up gives back this very key;
  // otherwise the scan code would be lost. Character 0 goes to the four-digit form below.
  if (KeyForCharacter(c) == key && c != 0) {
    // Blanks would split the word and ParseKey refuses control characters as themselves, so these
    // are written in hex.
    if (c > ' ' && c != 0x7F) return Utf8Encode(kCp437ToUnicode[c]);
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", unsigned(c));
    return hex;
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X%02X", unsigned(key.scan), unsigned(c));
  return hex;
}

std::string ScriptTime(uint64_t ns) {
  std::string text = std::to_string(ns / 1'000'000);
  // Padding to six digits keeps leading zeros: 5,000 ns is 005000 and becomes 0.005. A fraction
  // above zero also guarantees the trimming loop meets a digit to stop at.
  if (uint64_t fraction = ns % 1'000'000; fraction != 0) {
    char decimals[8];
    std::snprintf(decimals, sizeof decimals, "%06u", unsigned(fraction));
    std::string_view d(decimals);
    while (d.back() == '0') d.remove_suffix(1);
    text += '.';
    text += d;
  }
  return text;
}

}  // namespace knuffix::platform::hosts
