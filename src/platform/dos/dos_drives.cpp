/*
 * Translates DOS names into host paths and keeps a current directory for each drive. Resolve works
 * in two passes: it folds the text of the name into steps, then walks them from the root of the
 * drive and matches each against the disk. The components it yields are in host spelling, the form
 * in which current directories are stored and compared. Drives are checked with HasDrive before
 * their root is read, except in HostPath, which relies on the current drive being mapped.
 */
#include "platform/dos/dos_drives.h"

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "platform/dos/cp437.h"
#include "platform/dos/dos.h"

namespace knuffix::platform {
namespace {

// Host folder in a canonical form: absolute, no "." or "..", no trailing "/".
std::string NormalFolder(const std::string& folder) {
  // The error code keeps a failure from throwing; the folder is then normalized as it was given.
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(folder, ec);
  if (ec) p = folder;
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// The folder with its links resolved, as the host's working directory is
// reported: a drive given through a link still contains that directory.
std::string PhysicalFolder(const std::string& folder) {
  // The weak form accepts a folder whose last parts do not exist: links are resolved as far as the
  // path is there.
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(folder, ec);
  return ec ? NormalFolder(folder) : NormalFolder(p.string());
}

// Empty pieces are skipped, so the slash left after cutting off a root does no harm: "/games/a"
// gives "games" and "a".
std::vector<std::string> SplitHost(std::string_view rest) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < rest.size()) {
    size_t j = rest.find('/', i);
    if (j == std::string_view::npos) j = rest.size();
    if (j > i) parts.emplace_back(rest.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

// Follows links, so a link to nothing counts as missing. On failure both flags keep their values,
// which is why callers set them to false first.
bool StatPath(const std::string& path, bool& isDirectory, bool& isFile) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  isDirectory = S_ISDIR(st.st_mode);
  isFile = S_ISREG(st.st_mode);
  return true;
}

bool PathExists(const std::string& path) {
  bool isDirectory = false, isFile = false;
  return StatPath(path, isDirectory, isFile);
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// The host spelling of the entry of `dir` named `dosName` in any case.
std::optional<std::string> FindEntry(const std::string& dir, std::string_view dosName) {
  // The exact spelling is tried first. It saves the scan, and where two entries differ only in
  // case it picks the one that was asked for; otherwise the first match in directory order wins.
  std::string exact = Utf8FromCp437(dosName);
  if (PathExists(Join(dir, exact))) return exact;
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return std::nullopt;
  while (dirent* e = ::readdir(d.get())) {
    std::string_view entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    if (DosNamesEqual(Cp437FromUtf8(entry), dosName)) return std::string(entry);
  }
  return std::nullopt;
}

// One step of a path: a host spelling taken from a current directory, or
// a name as the program gave it.
struct Step {
  std::string text;
  // Host text is UTF-8 and is looked up exactly; other text is code page 437 and is matched in any
  // case.
  bool host;
};

}  // namespace

// Accented letters that have no capital in the code page, such as 0x85, stay as they are.
uint8_t DosUpper(uint8_t c) {
  if (c >= 'a' && c <= 'z') return uint8_t(c - 'a' + 'A');
  switch (c) {
    case 0x81: return 0x9A;  // ü
    case 0x82: return 0x90;  // é
    case 0x84: return 0x8E;  // ä
    case 0x86: return 0x8F;  // å
    case 0x87: return 0x80;  // ç
    case 0x91: return 0x92;  // æ
    case 0x94: return 0x99;  // ö
    case 0xA4: return 0xA5;  // ñ
    default: return c;
  }
}

bool DosNamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (DosUpper(uint8_t(a[i])) != DosUpper(uint8_t(b[i]))) return false;
  return true;
}

DriveMap::DriveMap(const std::map<char, std::string>& drives, const std::string& hostCwd) {
  for (const auto& [letter, folder] : drives) {
    // A character below 'A' wraps to a large number, '1' to 240, so the one comparison with
    // kDrives rejects both sides of the range.
    uint8_t d = uint8_t(DosUpper(uint8_t(letter)) - 'A');
    if (d < kDrives && !folder.empty()) roots_[d] = NormalFolder(folder);
  }
  // Set after the loop, so it replaces a folder given for Z:. It also guarantees one mapped drive
  // to start on.
  roots_['Z' - 'A'].emplace(1, '/');

  // Start on the drive whose root is the longest prefix of the host's
  // working directory; on equal roots the earlier letter wins.
  current_ = HasDrive(2) ? 2 : uint8_t('Z' - 'A');
  if (hostCwd.empty()) return;
  std::string cwd = PhysicalFolder(hostCwd);
  std::string currentRoot;  // Z: at least holds every folder
  size_t best = 0;
  for (uint8_t d = 0; d < kDrives; ++d) {
    if (!roots_[d]) continue;
    std::string root = PhysicalFolder(*roots_[d]);
    // The added slash makes the match end at a whole component: "/srv/game" does not contain
    // "/srv/games".
    bool under = root == "/" || cwd == root || cwd.compare(0, root.size() + 1, root + "/") == 0;
    if (under && root.size() > best) {
      best = root.size();
      current_ = d;
      currentRoot = root;
    }
  }
  // With the root "/srv/dos", the directory "/srv/dos/games/a" leaves "/games/a", stored as two
  // components. At the root itself the list stays empty.
  if (cwd.size() > currentRoot.size()) currentDirs_[current_] = SplitHost(cwd.substr(currentRoot.size()));
}

bool DriveMap::SetCurrentDrive(uint8_t drive) {
  if (!HasDrive(drive)) return false;
  current_ = drive;
  return true;
}

std::string DriveMap::HostPath(uint8_t drive, const std::vector<std::string>& components) const {
  std::string path = *roots_[drive];
  for (const auto& c : components) path = Join(path, c);
  return path;
}

uint16_t DriveMap::Resolve(std::string_view name, uint16_t unknownDriveError, DosName& out) const {
  // The result is filled in during the walk, so after an error it may hold the leading components;
  // the return value has to be checked before it is used.
  out = DosName{};
  uint8_t drive = current_;
  // "C:" alone leaves an empty name, which resolves to the current directory of C:.
  if (name.size() >= 2 && name[1] == ':') {
    uint8_t letter = DosUpper(uint8_t(name[0]));
    if (letter < 'A' || letter > 'Z') return unknownDriveError;
    drive = uint8_t(letter - 'A');
    name.remove_prefix(2);
  }
  if (!HasDrive(drive)) return unknownDriveError;

  // DOS folds "." and ".." by the text of the name before it looks at the
  // disk, so "..", even after a missing folder, simply drops a step.
  std::vector<Step> steps;
  bool absolute = !name.empty() && (name[0] == '\\' || name[0] == '/');
  if (!absolute)
    for (const auto& c : currentDirs_[drive]) steps.push_back({c, true});
  size_t i = 0;
  while (i < name.size()) {
    size_t j = name.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = name.size();
    std::string_view part = name.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root there is nothing to drop, so ".." stays there.
      if (!steps.empty()) steps.pop_back();
      continue;
    }
    for (char c : part)
      if (uint8_t(c) < 0x20) return doserr::kPathNotFound;
    steps.push_back({std::string(part), false});
  }

  out.drive = drive;
  std::string path = *roots_[drive];
  // These values stand when there are no steps, that is, for the root itself, which is not looked
  // up.
  out.exists = true;
  out.isDirectory = true;
  for (size_t k = 0; k < steps.size(); ++k) {
    bool last = k + 1 == steps.size();
    std::optional<std::string> found;
    // No conversion through code page 437 takes place here, so a current directory with characters
    // outside it can still be found.
    if (steps[k].host) {
      if (PathExists(Join(path, steps[k].text))) found = steps[k].text;
    } else {
      found = FindEntry(path, steps[k].text);
    }
    bool isDirectory = false, isFile = false;
    if (found) StatPath(Join(path, *found), isDirectory, isFile);
    if (!last && (!found || !isDirectory)) return doserr::kPathNotFound;
    if (last && !found) {
      out.exists = false;
      out.isDirectory = false;
      // The missing name is turned into UTF-8 so that the host path can be used to create it.
      found = steps[k].host ? steps[k].text : Utf8FromCp437(steps[k].text);
    } else if (last) {
      out.isDirectory = isDirectory;
      out.isFile = isFile;
    }
    out.components.push_back(*found);
    path = Join(path, *found);
  }
  out.hostPath = path;
  return doserr::kOk;
}

std::string DriveMap::CurrentDirectory(uint8_t drive) const {
  if (!HasDrive(drive)) return {};
  std::string s(1, char('A' + drive));
  s += ":\\";
  for (size_t i = 0; i < currentDirs_[drive].size(); ++i) {
    // The first component follows the backslash of "C:\" directly; the root alone stays "C:\".
    if (i) s += '\\';
    s += Cp437FromUtf8(currentDirs_[drive][i]);
  }
  return s;
}

std::string DriveMap::CurrentHostDirectory() const { return HostPath(current_, currentDirs_[current_]); }

void DriveMap::SetCurrentDirectory(uint8_t drive, std::vector<std::string> components) {
  if (HasDrive(drive)) currentDirs_[drive] = std::move(components);
}

// Compares host spellings exactly, which works for names and directories that both come from
// Resolve. With C:\GAMES\A current, C:\GAMES gives true and C:\GAMES\A\B false; a root, having no
// components, gives true.
bool DriveMap::ContainsCurrentDirectory(const DosName& name) const {
  const auto& cur = currentDirs_[name.drive];
  if (name.components.size() > cur.size()) return false;
  for (size_t i = 0; i < name.components.size(); ++i)
    if (name.components[i] != cur[i]) return false;
  return true;
}

}  // namespace knuffix::platform
