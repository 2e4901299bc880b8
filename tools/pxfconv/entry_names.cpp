/*
 * Turns file paths into library entry names and entry names back into file stems that can stand
 * side by side in one folder. Both directions share the character test for DOS names. The way back
 * also keeps a set of lower-case stems already given out, so its results depend on the order of
 * the entries.
 */
#include "entry_names.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string_view>

namespace knuffix::pxfconv {

namespace {

constexpr size_t kStemLength = 8;

bool DosCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("_-$~!#%&()@^{}'").find(c) != std::string_view::npos;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

}  // namespace

std::string Printable(std::string name) {
  for (char& c : name)
    if (uint8_t(c) < 0x20 || uint8_t(c) >= 0x7F) c = '?';
  return name;
}

std::string EntryNameFor(const std::string& path) {
  // The cut counts bytes and comes before the replacement: hintergrund.png gives hintergr.pxf.
  std::string stem = std::filesystem::path(path).stem().string().substr(0, kStemLength);
  for (char& c : stem)
    if (!DosCharacter(c)) c = '_';
  if (stem.empty()) stem = "bild";
  return stem + ".pxf";
}

std::vector<std::string> FileStemsFor(const std::vector<std::string>& entryNames, std::vector<std::string>& warnings) {
  std::vector<std::string> stems;
  std::set<std::string> taken;  // in lower case: DOS names ignore it
  for (size_t i = 0; i < entryNames.size(); ++i) {
    const std::string& name = entryNames[i];
    // Without a dot, rfind returns npos and the whole name is the stem.
    const std::string stem = name.substr(0, name.rfind('.'));
    bool usable = !stem.empty();
    for (char c : stem) usable = usable && DosCharacter(c);
    const bool repeated = usable && taken.count(Lower(stem)) != 0;
    if (usable && !repeated) {
      stems.push_back(stem);
      taken.insert(Lower(stem));
      continue;
    }
    std::string other;
    // Entry 4 tries bild004, then bild004_1, bild004_2 and so on until one is free. These names
    // are already lower case, so they compare directly with the set.
    for (int round = 0; other.empty() || taken.count(other) != 0; ++round) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, round == 0 ? "bild%03zu" : "bild%03zu_%d", i, round);
      other = buffer;
    }
    taken.insert(other);
    stems.push_back(other);
    warnings.push_back("Eintrag " + std::to_string(i) + " heißt „" + Printable(name) + "“: " +
                       (repeated ? "den Namen gab es schon" : "kein brauchbarer Dateiname") + ", er wird " + other);
  }
  return stems;
}

}  // namespace knuffix::pxfconv
