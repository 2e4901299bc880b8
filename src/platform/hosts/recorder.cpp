/*
 * Writes a run's input as a replayable script, led by comments on the state it started from.
 * DescribeRun builds those comments, reading the data folder through SumData as it is called, so
 * it must run before the program changes anything. Create opens the file and writes them, UseClock
 * adds the start time, and the input callbacks then pass through Line, which stamps and buffers
 * each event. A write error sets failed_ for good, and Finish reports it.
 */
#include "platform/hosts/recorder.h"

#include <array>
#include <cctype>
#include <string_view>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/hosts/captures.h"
#include "platform/hosts/crc32.h"
#include "platform/hosts/keys.h"
#include "platform/hosts/script.h"

namespace knuffix::platform::hosts {
namespace {

namespace fs = std::filesystem;

// What is written stays in the buffer at most this long on the board's
// clock, so a run that ends badly still leaves nearly all of it.
constexpr uint64_t kFlushNs = 1'000'000'000;
// The data summed at the start: enough for any game tree, and a bound for a
// current folder that is a whole home.
constexpr uint64_t kMaxSummedBytes = 256ull << 20;
// Counted for each entry of the current folder, whereas the byte budget is shared by them.
constexpr size_t kMaxSummedFiles = 20000;

struct DataSum {
  size_t files = 0;
  uint64_t bytes = 0;
  Crc32 crc;  // over the files' paths and contents, in name order
  bool cut = false;  // the bound was reached
};

void SumFile(const fs::path& file, const std::string& name, DataSum& sum, uint64_t& budget) {
  std::error_code ec;
  const uint64_t size = fs::file_size(file, ec);
  if (ec) return;
  // A file that does not fit is left out whole, and smaller ones after it may still fit: with 56
  // MiB left, one of 60 is passed over and marks the sum cut, then one of 10 is summed and leaves
  // 46.
  if (size > budget || sum.files >= kMaxSummedFiles) {
    sum.cut = true;
    return;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  budget -= size;
  // The extra byte is the name's closing zero, which keeps name and contents apart in the sum.
  sum.crc.Add(name.data(), name.size() + 1);
  char buffer[1 << 16];
  // A short last read fails but still has bytes to add: 70000 bytes arrive as 65536 and then 4464,
  // and the next read brings 0 and ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    sum.crc.Add(buffer, size_t(in.gcount()));
    sum.bytes += uint64_t(in.gcount());
  }
  ++sum.files;
}

// Each regular file and folder directly in the current folder, a folder
// with everything in it; links are not followed out of it.
std::map<std::string, DataSum> SumData(const RunDescription& run) {
  std::map<std::string, DataSum> sums;
  std::error_code ec;
  const fs::path cwd(run.hostCwd);
  const fs::path record = fs::weakly_canonical(run.recordPath, ec);
  uint64_t budget = kMaxSummedBytes;
  // Directory order is unspecified; the map sorts by name, so that equal data gives equal sums and
  // the budget is spent in the same order.
  std::map<std::string, fs::path> entries;
  for (const fs::directory_entry& e : fs::directory_iterator(cwd, ec)) entries[e.path().filename().string()] = e.path();
  for (const auto& [name, path] : entries) {
    // The settings file is left out because DescribeRun lists its bytes separately, and the
    // recording because it is not part of the starting data.
    if (name == "knuffix.cfg" || name == "screenshots" || fs::weakly_canonical(path, ec) == record) continue;
    if (fs::is_symlink(fs::symlink_status(path, ec)) && !fs::exists(path, ec)) continue;
    if (fs::is_regular_file(path, ec)) {
      SumFile(path, name, sums[name], budget);
    } else if (fs::is_directory(path, ec)) {
      std::map<std::string, fs::path> files;
      for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec)) {
        if (it->is_regular_file(ec)) files[fs::relative(it->path(), cwd, ec).generic_string()] = it->path();
        // Stopping one past the limit bounds the walk, yet leaves SumFile a file too many by which
        // to mark the sum as cut.
        if (files.size() > kMaxSummedFiles) break;
      }
      DataSum& sum = sums[name + "/"];
      for (const auto& [relative, file] : files) SumFile(file, relative, sum, budget);
    }
  }
  return sums;
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The unsigned type keeps bytes from 0x80 up from giving a negative index; 0xE1 becomes "e1".
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

// A word for a shell command line: quoted when it holds anything but the plainest characters.
std::string ShellWord(const std::string& word) {
  // An empty word must be quoted too, or it would vanish from the command line.
  bool plain = !word.empty();
  for (unsigned char c : word)
    plain = plain && (std::isalnum(c) || std::string_view("_-./=:,").find(char(c)) != std::string_view::npos);
  if (plain) return word;
  std::string out = "'";
  // A quote cannot stand inside single quotes, so it closes them, adds an escaped quote and opens
  // them again: it's becomes 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

std::vector<std::string> DescribeRun(const RunDescription& run) {
  std::vector<std::string> lines;
  std::string command = run.program;
  for (const std::string& a : run.args) command += " " + ShellWord(a);
  lines.push_back("# Knuffix recording of: " + command);
  lines.push_back("# play it again in this folder: KNUFFIX_HOST=headless" +
                  (run.machine.empty() ? std::string() : " KNUFFIX_MACHINE=" + ShellWord(run.machine)) +
                  " KNUFFIX_INPUT=" + ShellWord(fs::path(run.recordPath).filename().string()) +
                  " ./" + command);
  lines.push_back("# machine: " + (run.machine.empty() ? std::string("the defaults") : run.machine));
  for (const std::string& d : run.drives) lines.push_back("# drive " + d);
  lines.push_back("# folder " + run.hostCwd);
  for (const auto& [name, sum] : SumData(run)) {
    char text[160];
    std::snprintf(text, sizeof text, "# data %s: %zu files, %llu bytes, crc32 %08x%s", name.c_str(), sum.files,
                  static_cast<unsigned long long>(sum.bytes), unsigned(sum.crc.Value()),
                  sum.cut ? " (not all: too large)" : "");
    lines.push_back(text);
  }
  std::ifstream cfg(fs::path(run.hostCwd) / "knuffix.cfg", std::ios::binary);
  if (cfg) {
    std::string bytes(64, '\0');
    cfg.read(bytes.data(), std::streamsize(bytes.size()));
    // At most the first 64 bytes are shown; a shorter file is cut to what was read.
    bytes.resize(size_t(cfg.gcount()));
    lines.push_back("# knuffix.cfg " + std::to_string(bytes.size()) + " bytes: " + Hex(bytes));
  } else {
    lines.push_back("# knuffix.cfg none");
  }
  return lines;
}

std::unique_ptr<Recorder> Recorder::Create(const std::string& path, const std::vector<std::string>& header,
                                           std::string& error) {
  std::FILE* file = CreateCaptureFile(path, error);
  if (!file) return nullptr;
  std::unique_ptr<Recorder> recorder(new Recorder(file));
  for (const std::string& line : header) std::fprintf(file, "%s\n", line.c_str());
  // Puts the header in the file at once, so that it survives a run that ends badly before the
  // first timed flush.
  std::fflush(file);
  return recorder;
}

Recorder::~Recorder() { Finish(); }

// Keeps a pointer, so the clock must outlive the last recorded event.
void Recorder::UseClock(const Scheduler& clock) {
  clock_ = &clock;
  if (file_ && std::fprintf(file_, "0 switchon %s\n", ScriptTime(clock.SwitchedOnAt()).c_str()) < 0) failed_ = true;
}

void Recorder::Line(const char* event, const std::string& args) {
  if (!file_) return;
  // Times count from the switch-on, not from the clock's own zero; without a clock they are 0.
  const uint64_t now = clock_ ? clock_->InputTime() - clock_->SwitchedOnAt() : 0;
  if (std::fprintf(file_, "%s %s%s%s\n", ScriptTime(now).c_str(), event, args.empty() ? "" : " ",
                   args.c_str()) < 0)
    failed_ = true;
  // There is no timer; a later line triggers the flush. After one at 0 s, a line at 0.4 s waits in
  // the buffer until one at 1.1 s writes both out.
  if (now - lastFlushNs_ >= kFlushNs) {
    lastFlushNs_ = now;
    if (std::fflush(file_) != 0) failed_ = true;
  }
}

void Recorder::OnMouseMove(int x, int y) { Line("move", std::to_string(x) + " " + std::to_string(y)); }

void Recorder::OnMouseButton(int button, bool down) {
  static const char* const kNames[] = {"left", "right", "middle"};
  // The script has names for three buttons; others are dropped, which also keeps the index in
  // range.
  if (button < 0 || button > 2) return;
  Line(down ? "press" : "release", kNames[button]);
}

void Recorder::OnKey(uint8_t scan, uint8_t character) { Line("key", ScriptKeyWord({scan, character})); }

void Recorder::OnQuitRequest() {
  Line("quit", "");
  // Flushed without waiting for the interval, since the run may end right after a quit request.
  if (file_ && std::fflush(file_) != 0) failed_ = true;
}

void Recorder::NoteCapture(const std::string& name) { Line("capture", name); }

// May be called again, as the destructor does: once the file is closed, it repeats the earlier
// result. Closing writes the rest of the buffer, so its failure counts as a write error.
bool Recorder::Finish() {
  if (!file_) return !failed_;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace knuffix::platform::hosts
