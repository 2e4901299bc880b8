/*
 * Converts position tables between 8-byte binary records and a text with one numbered line per
 * picture. The text writer puts its headings behind #, which the text reader drops, so written
 * text can be read back. Both readers build a new table and hand it over only on success, leaving
 * the caller's table alone when they fail.
 */
#include "position_table.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "art/graphics.h"

namespace knuffix::pxfconv {

bool ReadPositionTable(std::span<const uint8_t> file, std::vector<Position>& table, std::string& error,
                       std::vector<std::string>& warnings) {
  if (file.empty() || file.size() % kPositionRecordSize != 0) {
    error = "keine Positionstabelle: " + std::to_string(file.size()) +
            " Bytes sind keine ganze Zahl von Einträgen zu 8 Bytes";
    return false;
  }
  std::vector<Position> out;
  for (size_t at = 0; at < file.size(); at += kPositionRecordSize) {
    const uint8_t* r = &file[at];
    // Two little-endian signed words: the bytes FE FF make 65534, which becomes -2.
    out.push_back({int16_t(uint16_t(r[0] | r[1] << 8)), int16_t(uint16_t(r[2] | r[3] << 8))});
    if ((r[4] | r[5] | r[6] | r[7]) != 0)
      warnings.push_back("Eintrag " + std::to_string(out.size() - 1) +
                         ": die ungenutzten Bytes sind nicht 0 und fehlen im Text");
  }
  table = std::move(out);
  return true;
}

std::vector<uint8_t> WritePositionTable(const std::vector<Position>& table) { return mkdata::art::OffsetFile(table); }

std::string PositionsToText(const std::vector<Position>& table, const std::string& name) {
  std::string text = "# " + name +
                     ": die linke obere Ecke jedes Bildes, für ein Loch bei (0, 0)\n"
                     "# Bild      x      y\n";
  for (size_t i = 0; i < table.size(); ++i) {
    char line[48];
    std::snprintf(line, sizeof line, "%6zu %6d %6d\n", i, table[i].x, table[i].y);
    text += line;
  }
  return text;
}

namespace {

// The next whitespace-separated word of `line` from `at`, or empty.
std::string_view NextWord(std::string_view line, size_t& at) {
  while (at < line.size() && std::isspace(uint8_t(line[at]))) ++at;
  const size_t start = at;
  while (at < line.size() && !std::isspace(uint8_t(line[at]))) ++at;
  return line.substr(start, at - start);
}

// The whole word must be a number: "12a" stops before the end and is refused, as is a value too
// large for long. from_chars takes a minus but no plus, so a leading plus is skipped.
bool Number(std::string_view word, long& value) {
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data() + (word.starts_with('+') ? 1 : 0), end, value);
  return !word.empty() && ec == std::errc() && ptr == end;
}

}  // namespace

bool PositionsFromText(std::string_view text, std::vector<Position>& table, std::string& error) {
  std::vector<Position> out;
  size_t lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // After a last line without a newline the rest becomes empty, which ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    // Without a # the search gives npos and the line stays whole. A comment may also follow the
    // numbers.
    line = line.substr(0, line.find('#'));
    size_t at = 0;
    std::string_view words[4];
    int count = 0;
    // Stops at a fourth word, which is enough to tell that the line has too many. A carriage
    // return counts as whitespace, so lines ending in CR LF read the same.
    for (std::string_view w = NextWord(line, at); !w.empty() && count < 4; w = NextWord(line, at)) words[count++] = w;
    if (count == 0) continue;
    const std::string where = "Zeile " + std::to_string(lineNumber) + ": ";
    if (count != 3) {
      error = where + "erwartet sind drei Zahlen: Bild, x und y";
      return false;
    }
    long picture = 0, x = 0, y = 0;
    if (!Number(words[0], picture) || !Number(words[1], x) || !Number(words[2], y)) {
      error = where + "„" + std::string(words[0]) + " " + std::string(words[1]) + " " + std::string(words[2]) +
              "“ sind nicht drei ganze Zahlen";
      return false;
    }
    // Pictures must be numbered from 0 without gaps or repeats, because the table stores only
    // positions and the place in it is the number. After 0 and 1, a line starting with 3 is
    // refused with 2 expected.
    if (picture != long(out.size())) {
      error = where + "Bild " + std::to_string(out.size()) + " erwartet, " + std::to_string(picture) + " gefunden";
      return false;
    }
    // Tested while still long: narrowed first, 40000 would turn into -25536 unnoticed.
    if (x < -32768 || x > 32767 || y < -32768 || y > 32767) {
      error = where + "x und y liegen zwischen -32768 und 32767";
      return false;
    }
    out.push_back({int16_t(x), int16_t(y)});
  }
  if (out.empty()) {
    error = "keine Einträge";
    return false;
  }
  table = std::move(out);
  return true;
}

// Goes by the file name without folder, ending or letter case, so RATTE.POS gives 20. A result of
// 0 means the name is not one of those listed here, not that the table is empty.
size_t RecordsTheGameReads(const std::string& path) {
  std::string stem = std::filesystem::path(path).stem().string();
  for (char& c : stem) c = char(std::tolower(uint8_t(c)));
  if (stem == "ratte" || stem == "ratte2" || stem == "ratte3") return 20;
  if (stem == "koepfen" || stem == "koepfen2") return 10;
  return 0;
}

}  // namespace knuffix::pxfconv
