// Names between library entries and files: an entry is named after its
// file (ratte0.png and ratte0.pxf both give the entry ratte0.pxf), and an
// entry's file is named after the entry, so unpacking and packing again
// keeps the names.
#pragma once
#include <string>
#include <vector>

namespace knuffix::pxfconv {

// An entry's name as a message can show it: bytes outside printable
// ASCII become "?".
std::string Printable(std::string name);

// The entry name for a file: its name without folder and ending, cut to
// the 8 characters of a DOS name, with ".pxf". Characters a DOS name
// cannot hold become "_".
std::string EntryNameFor(const std::string& path);

// The file names (without ending) for a library's entries. An entry whose
// name gives no usable file name, or one that an earlier entry already
// gave (letter case aside), gets bildNNN after its number instead, and a
// warning line says so.
std::vector<std::string> FileStemsFor(const std::vector<std::string>& entryNames, std::vector<std::string>& warnings);

}  // namespace knuffix::pxfconv
