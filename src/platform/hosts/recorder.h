// KNUFFIX_RECORD: every input the board's drivers receive, written as it
// comes as a headless input script on the board's clock, so that
// `KNUFFIX_HOST=headless KNUFFIX_INPUT=FILE` plays the run again. The file
// starts with comment lines on what the run started from (the program and
// its words, the machine, the drives and the checksums of the data in the
// current folder, knuffix.cfg), and a screenshot taken while recording is
// a `capture` line under the screenshot's name.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/board/input_listener.h"
#include "platform/board/scheduler.h"

namespace knuffix::platform::hosts {

// What a run starts from, for the recording's first lines.
struct RunDescription {
  std::string program;
  std::vector<std::string> args;    // UTF-8
  std::string machine;              // KNUFFIX_MACHINE as given (empty: the defaults)
  std::vector<std::string> drives;  // "C=/host/path"
  std::string hostCwd;              // the current folder, where the data lies
  std::string recordPath;           // the recording, left out of the checksums
};

// The comment lines that open a recording.
std::vector<std::string> DescribeRun(const RunDescription& run);

class Recorder : public InputListener {
 public:
  // Creates `path` (replacing a file there) and writes `header`; null with
  // a reason when it cannot.
  static std::unique_ptr<Recorder> Create(const std::string& path,
                                          const std::vector<std::string>& header,
                                          std::string& error);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // The clock the lines' times come from.
  // Notes where the board's clock started (a `switchon` line), so that a
  // replay starts its clock there too; times are written from there on.
  void UseClock(const Scheduler& clock);

  void OnMouseMove(int x, int y) override;
  void OnMouseButton(int button, bool down) override;
  void OnKey(uint8_t scan, uint8_t character) override;
  void OnQuitRequest() override;
  // A picture taken now under `name` (a file name without ".png").
  void NoteCapture(const std::string& name);
  // Writes what is still buffered; false when the file could not be written.
  bool Finish();

 private:
  explicit Recorder(std::FILE* file) : file_(file) {}
  void Line(const char* event, const std::string& args);

  std::FILE* file_;
  const Scheduler* clock_ = nullptr;
  uint64_t lastFlushNs_ = 0;
  bool failed_ = false;
};

}  // namespace knuffix::platform::hosts
