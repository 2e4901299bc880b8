/*
 * Turns the environment and command line into a configured host and board, runs a program body on
 * them and maps the outcome to an exit code. RunProgram answers the help and version words, has
 * ReadSetup check the settings into a HostSetup, then builds the host and the board and passes
 * both to RunOnBoard. That function installs the signal handlers, catches exceptions from the
 * body, runs the exit chain and finishes the host. Signal handler and main flow share two atomics;
 * a recorder, if asked for, belongs to HostSetup and is lent out as a plain pointer.
 */
#include "platform/hosts/program.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos/cp437.h"
#include "platform/dos/dos_exec.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/recorder.h"
#include "platform/hosts/settings.h"
#include "platform/hosts/terminal_restore.h"
#include "platform/hosts/usage.h"

extern char** environ;

namespace knuffix::platform {
namespace {

// Nanoseconds since midnight (UTC), to the millisecond, as a PC's clock
// stands at the start of a day's work.
uint64_t TimeOfDayNs() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const uint64_t ms = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
  // The remainder drops the date: 01:00:00.250 gives 3,600,250 ms, so 3,600,250,000,000 ns.
  return (ms % 86'400'000ull) * 1'000'000ull;
}

// One hour, replaced by KNUFFIX_LIMIT; RunProgram applies it to the headless host alone.
constexpr uint64_t kDefaultLimitNs = 3600ull * 1'000'000'000ull;
constexpr int kSettingsError = 2;
constexpr int kInternalError = 70;

// The one place a signal meets the board: the handler may only store the
// exit code, which the board acts on at its next service point.
std::atomic<Board*> signalledBoard{nullptr};
// Signals seen since SignalHandlers was built. fetch_add returns the count before the signal, so 0
// marks the first.
std::atomic<int> terminationSignals{0};

extern "C" void OnTerminationSignal(int signal) {
  // The first asks the program to end; a second, for a program that hangs
  // or is already ending, ends the process at once, the terminal restored.
  if (terminationSignals.fetch_add(1) == 0) {
    // The shell's convention for a death by signal: SIGINT (2) gives 130, SIGTERM (15) gives 143.
    // Once Detach has cleared the pointer, a first signal is counted and does nothing else.
    if (Board* board = signalledBoard.load()) board->RequestSignalExit(128 + signal);
    return;
  }
  hosts::terminal_restore::RestoreAndDie(signal);
}

// Everything the environment says, checked before the program starts.
struct HostSetup {
  hosts::HostKind kind = hosts::HostKind::Sdl;
  MachineConfig machine;
  DosSetup dos;
  hosts::HostOptions hostOptions;
  uint64_t limitNs = kDefaultLimitNs;
  // The owner; hostOptions.recorder points at the same object, so this struct must outlive the
  // host that receives the options.
  std::unique_ptr<hosts::Recorder> recorder;  // KNUFFIX_RECORD
  std::string recordPath;
};

// An unset variable and an empty one both come back as "", so setting a variable to nothing
// selects the default wherever ReadSetup tests for empty.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The result is false so that a check can report and give up in one return statement.
bool Fail(const std::string& program, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), what.c_str());
  return false;
}

// A damaged script still plays what it can; stderr names the lines left
// out, the first few with their reasons.
void ReportSkippedLines(const std::string& program, const std::string& path,
                        const std::vector<hosts::SkippedLine>& skipped) {
  constexpr size_t kNamed = 10;
  for (size_t i = 0; i < skipped.size() && i < kNamed; ++i)
    std::fprintf(stderr, "%s: %s:%zu: %s; line skipped\n", program.c_str(), path.c_str(),
                 skipped[i].number, skipped[i].reason.c_str());
  // With 12 skipped lines, ten are named above and this adds the total of 12.
  if (skipped.size() > kNamed)
    std::fprintf(stderr, "%s: %s: %zu lines skipped in all\n", program.c_str(), path.c_str(),
                 skipped.size());
}

// Fails when the file cannot be read; lines the parser skips are reported but do not stop the
// start.
bool ReadScript(const std::string& program, const std::string& path, hosts::Script& script) {
  std::string text, error;
  if (!hosts::ReadSettingFile(path, hosts::kMaxScriptBytes, text, error))
    return Fail(program, "KNUFFIX_INPUT: " + error);
  hosts::ParseScript(text, script);
  ReportSkippedLines(program, path, script.skipped);
  return true;
}

// The recording is made before the program starts, so that a file that
// cannot be written stops it like any bad setting.
bool StartRecording(const std::string& name, int argc, char** argv, const std::string& path, HostSetup& setup) {
  // Needs setup.dos.drives and setup.dos.hostCwd filled in, as both go into the header that Create
  // writes.
  hosts::RunDescription run;
  run.program = name;
  for (int i = 1; i < argc; ++i) run.args.emplace_back(argv[i]);
  run.machine = Env("KNUFFIX_MACHINE");
  for (const auto& [letter, folder] : setup.dos.drives) run.drives.push_back(std::string(1, letter) + "=" + folder);
  run.hostCwd = setup.dos.hostCwd;
  run.recordPath = path;
  std::string error;
  setup.recorder = hosts::Recorder::Create(path, hosts::DescribeRun(run), error);
  if (!setup.recorder) return Fail(name, "KNUFFIX_RECORD: " + error);
  setup.recordPath = path;
  setup.hostOptions.recorder = setup.recorder.get();
  return true;
}

// Stops at the first bad setting with one message. The recording comes last: it needs the folders
// and drives found before it, and creating it replaces an existing file, which a mistake in
// another setting should not cost.
bool ReadSetup(const ProgramOptions& options, int argc, char** argv, HostSetup& setup) {
  const std::string& name = options.name;
  setup.hostOptions.programName = name;
  setup.hostOptions.windowTitle = options.windowTitle.empty() ? name : options.windowTitle;
  std::string error;

  if (std::string host = Env("KNUFFIX_HOST"); !host.empty()) {
    auto kind = hosts::HostKindFromName(host);
    if (!kind) return Fail(name, "unknown host '" + host + "'");
    setup.kind = *kind;
  }
  auto machine = ParseMachine(Env("KNUFFIX_MACHINE"), error);
  if (!machine) return Fail(name, "KNUFFIX_MACHINE: " + error);
  setup.machine = *machine;
  if (!hosts::ParseDrives(Env("KNUFFIX_DRIVES"), Env("HOME"), setup.dos.drives, error))
    return Fail(name, "KNUFFIX_DRIVES: " + error);
  if (std::string limit = Env("KNUFFIX_LIMIT"); !limit.empty()) {
    if (!hosts::ParseLimit(limit, setup.limitNs, error)) return Fail(name, "KNUFFIX_LIMIT: " + error);
  }
  if (std::string renderer = Env("KNUFFIX_RENDERER"); !renderer.empty()) {
    if (!hosts::ParseRenderer(renderer, setup.hostOptions.renderer, error))
      return Fail(name, "KNUFFIX_RENDERER: " + error);
  }
  if (std::string frames = Env("KNUFFIX_AUDIO_FRAMES"); !frames.empty()) {
    if (!hosts::ParseAudioFrames(frames, setup.hostOptions.audioFrames, error))
      return Fail(name, "KNUFFIX_AUDIO_FRAMES: " + error);
  }
  if (std::string scale = Env("KNUFFIX_SCALE"); !scale.empty()) {
    if (!hosts::ParseScale(scale, setup.hostOptions.scale, error)) return Fail(name, "KNUFFIX_SCALE: " + error);
  }
  if (std::string full = Env("KNUFFIX_FULLSCREEN"); !full.empty()) {
    if (!hosts::ParseFullScreen(full, setup.hostOptions.startFullScreen, error))
      return Fail(name, "KNUFFIX_FULLSCREEN: " + error);
  }

  std::string input = Env("KNUFFIX_INPUT");
  if (!input.empty() && !ReadScript(name, input, setup.hostOptions.script)) return false;

  std::string capture = Env("KNUFFIX_CAPTURE");
  if (!capture.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(capture, ec);
    // This test decides, not the result of create_directories, so a folder that already exists is
    // accepted.
    if (!std::filesystem::is_directory(capture, ec))
      return Fail(name, "KNUFFIX_CAPTURE: cannot create the folder '" + capture + "'");
    setup.hostOptions.captureDir = capture;
  } else {
    // A script that asks for a picture with nowhere to put it is refused now rather than in the
    // middle of the run.
    for (const hosts::ScriptEvent& e : setup.hostOptions.script.events)
      if (e.action == hosts::ScriptAction::Capture)
        return Fail(name, input + ": capture " + e.name + " needs KNUFFIX_CAPTURE (a folder)");
  }

  std::error_code ec;
  setup.dos.hostCwd = std::filesystem::current_path(ec).string();
  // Two copies are made: the whole environment in code page 437 for the DOS side, and the host's
  // own settings in their original bytes.
  for (char** e = environ; e && *e; ++e) {
    setup.dos.environment.push_back(Cp437FromUtf8(*e));
    std::string_view entry(*e);
    // A recording is of this program alone: one it starts does not write over it.
    const std::string_view variable = entry.substr(0, entry.find('='));
    if (IsHostOnlyVariable(variable) && variable != "KNUFFIX_RECORD") setup.dos.hostEntries.emplace_back(entry);
  }
  for (int i = 1; i < argc; ++i) setup.dos.params.push_back(Cp437FromUtf8(argv[i]));
  if (std::string record = Env("KNUFFIX_RECORD"); !record.empty()) return StartRecording(name, argc, argv, record, setup);
  return true;
}

// Holds SIGINT and SIGTERM for the length of one run and puts the previous handlers back at its
// end. The board must outlive the object or at least its Detach.
class SignalHandlers {
 public:
  explicit SignalHandlers(Board& board) {
    // Board and counter are set before the handlers go in, so that a signal arriving at once finds
    // both ready.
    signalledBoard.store(&board);
    terminationSignals.store(0);
    hosts::terminal_restore::InstallCrashHandlers();
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &savedInt_);
    sigaction(SIGTERM, &action, &savedTerm_);
  }
  // From here on the program is ending anyway; signals only end it harder.
  void Detach() { signalledBoard.store(nullptr); }
  ~SignalHandlers() {
    // Done first, so that a signal arriving before the old handlers are back cannot reach the
    // board.
    Detach();
    sigaction(SIGINT, &savedInt_, nullptr);
    sigaction(SIGTERM, &savedTerm_, nullptr);
  }
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;

 private:
  struct sigaction savedInt_ {};
  struct sigaction savedTerm_ {};
};

// The order matters: the body ends, signals let go of the board, the exit chain runs, and the host
// is finished last so that exit procedures can still use it. An exception from the body or the
// chain does not skip the later steps.
int RunOnBoard(const std::string& name, Board& board, Host& host,
               const std::function<void(Board&)>& body) {
  SignalHandlers signals(board);
  int code = 0;
  bool internalError = false;
  try {
    body(board);
  } catch (const ProgramExit& e) {
    // An ordinary way out with a code of its own, not an internal error.
    code = e.code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: internal error: %s\n", name.c_str(), e.what());
    code = kInternalError;
    internalError = true;
  }
  signals.Detach();
  try {
    code = board.dos.RunExitChain(code);  // a procedure that halts only sets the code
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: internal error: %s\n", name.c_str(), e.what());
    internalError = true;
  }
  host.Finish();
  // The flag outlasts the chain's answer: if the body threw and the chain then returned 0, the
  // result is still 70.
  return internalError ? kInternalError : code;
}

}  // namespace

int RunProgram(const ProgramOptions& options, int argc, char** argv,
               const std::function<void(Board&)>& body) {
  // The words are looked for in any position and before ReadSetup, so help works even with a bad
  // setting and creates no recording.
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--help" || word == "-h") {
      std::fputs(hosts::UsageText(options.name, options.usageWords).c_str(), stdout);
      return 0;
    }
    if (word == "--version") {
      std::fputs(hosts::VersionText(options.name).c_str(), stdout);
      return 0;
    }
  }
  HostSetup setup;
  if (!ReadSetup(options, argc, argv, setup)) return kSettingsError;
  try {
    bool headless = setup.kind == hosts::HostKind::Headless;
    // Headless, the clock starts where the script says (0, or a
    // recording's); for a player, at the time of day.
    setup.machine.switchOnNs = headless ? setup.hostOptions.script.switchOnNs : TimeOfDayNs();
    std::unique_ptr<Host> host = hosts::MakeHost(setup.kind, std::move(setup.hostOptions));
    // A host that cannot start counts as a settings error, and the board is not built.
    if (std::string why; !host->Start(why)) {
      std::fprintf(stderr, "%s: %s\n", options.name.c_str(), why.c_str());
      return kSettingsError;
    }
    // Built after the host, whose clock it uses, and therefore destroyed before it.
    Board board(setup.machine, host->Clock(), std::move(setup.dos), host.get());
    if (headless) board.SetLimit(setup.limitNs);
    if (setup.recorder) {
      // The clock comes first: it writes the switchon line, which has to precede any input line,
      // and gives those lines their times.
      setup.recorder->UseClock(board.sched);
      board.SetInputListener(setup.recorder.get());
    }
    const int code = RunOnBoard(options.name, board, *host, body);
    // Input during the exit chain is still recorded; the listener is detached before Finish closes
    // the file. A failed recording is reported but leaves the program's exit code as it is.
    board.SetInputListener(nullptr);
    if (setup.recorder && !setup.recorder->Finish())
      std::fprintf(stderr, "%s: KNUFFIX_RECORD: cannot write %s\n", options.name.c_str(), setup.recordPath.c_str());
    return code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: internal error: %s\n", options.name.c_str(), e.what());
    return kInternalError;
  }
}

}  // namespace knuffix::platform
