// The rat position tables (GRAPHICS\*.dat): 8-byte records of x and y
// (16-bit signed) and 4 unused bytes, one per picture of a rat set, and
// their text form, one line per picture: its number, x and y.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "art/art.h"

namespace knuffix::pxfconv {

// The generator's own record: pxfconv writes the tables as mkdata does.
using Position = mkdata::art::Offset;

constexpr size_t kPositionRecordSize = 8;

// False with a reason when the file is empty or not whole records. A
// record whose unused bytes are not 0 adds a warning (the text drops them).
bool ReadPositionTable(std::span<const uint8_t> file, std::vector<Position>& table, std::string& error,
                       std::vector<std::string>& warnings);
std::vector<uint8_t> WritePositionTable(const std::vector<Position>& table);

// `name` goes into the text's first comment line.
std::string PositionsToText(const std::vector<Position>& table, const std::string& name);

// Lines "number x y"; "#" starts a comment, empty lines are skipped. The
// numbers must run 0, 1, 2, ...; a mistake is named with its line.
bool PositionsFromText(std::string_view text, std::vector<Position>& table, std::string& error);

// How many records the game reads from a table of this file name (20 from
// ratte*.dat, 10 from koepfen*.dat), 0 when it is none of them.
size_t RecordsTheGameReads(const std::string& path);

}  // namespace knuffix::pxfconv
