// The soak: many headless runs of the game, each from a seeded plan
// (soak_plan.h), in every build named on the command line, several at a
// time. Each run must end with exit code 0 and nothing on stderr but the
// driver's summary (so no sanitizer report, no leak, no internal error),
// the pool unchanged after every game, the settings saved and the closing
// text written, and a knuffix.cfg the menu can produce. The builds must
// also agree: the same seed gives the same output and knuffix.cfg.
//
//   soak --game DIR [--work DIR] [--games N] [--jobs J] [--first-seed S]
//        [--timeout SECONDS] [--keep] NAME=PROGRAM...
//   soak --game DIR --script SEED     prints the plan of one seed
//
// N games are played in each build (seeds from S on, until their plans
// hold N games). A failing run's folder is kept under the work folder with
// its script, settings and outputs, and the line to replay it is printed.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "soak/run_checks.h"
#include "soak/soak_plan.h"

// POSIX leaves this declaration to the program. It stands outside the namespaces so that it names
// the C library's variable.
extern char** environ;

namespace knuffix::soak {
namespace {

namespace fs = std::filesystem;

struct Options {
  fs::path game, work = fs::temp_directory_path() / "knuffix-soak";
  // hardware_concurrency() may return 0 when the number is unknown; the max keeps at least one
  // job.
  int games = 20, jobs = int(std::max(1u, std::thread::hardware_concurrency()));
  uint64_t firstSeed = 1;
  int timeoutSeconds = 600;
  bool keep = false;
  // The order matters: the first build is the one CompareBuilds measures the others against.
  std::vector<std::pair<std::string, std::string>> builds;  // name, program
  std::optional<uint64_t> scriptSeed;
};

// build is an index into Options::builds, seed a key of plans_.
struct Job {
  size_t build = 0;
  uint64_t seed = 0;
};

// What one run left behind. An entry in failures makes the whole soak fail, an entry in drift is
// only reported. ends stays empty and games 0 when the run wrote no summary.
struct Outcome {
  bool done = false;
  std::vector<std::string> failures;
  std::vector<std::string> drift;  // the run went another way than planned
  std::optional<RunSummary> ends;
  int games = 0;
  std::string summary, out, cfg;
};

// A file that cannot be opened reads as empty, so a run without a knuffix.cfg shows up in
// CfgProblem as one with 0 bytes.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& p, const std::string& s) {
  // The temporary stream is closed at the end of the statement, so the file is written out before
  // a program is started on it.
  std::ofstream(p, std::ios::binary) << s;
}

std::string Hex(const std::string& bytes) {
  std::string s;
  char b[4];
  // b holds two digits, a space and the terminator: the bytes 3F 46 become "3F 46 ", and the last
  // space is dropped below.
  for (unsigned char c : bytes) std::snprintf(b, sizeof b, "%02X ", c), s += b;
  return s.empty() ? s : s.substr(0, s.size() - 1);
}

// Runs `program` in `dir` with `env` added, stdout and stderr into files.
// Returns the exit code (128 + signal for a killed one, -1 after the timeout).
int Spawn(const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
          const std::map<std::string, std::string>& setEnv, const std::vector<std::string>& unsetEnv,
          int timeoutSeconds) {
  // All strings are made before the fork. Other workers are running, and a child forked from a
  // process with several threads may only make async-signal-safe calls until execve, which rules
  // out allocating memory.
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    size_t eq = kv.find('=');
    if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  // Erased first, set afterwards: a variable that is in both lists ends up with the value from
  // setEnv.
  for (const std::string& k : unsetEnv) env.erase(k);
  for (const auto& [k, v] : setEnv) env[k] = v;
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
  // execve wants arrays of char* ending in a null pointer. These point into program, args and
  // envStrings, so none of those may change before the fork.
  std::vector<char*> envp, argv{const_cast<char*>(program.c_str())};
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::string dirName = dir.string(), outName = (dir / "out.txt").string(), errName = (dir / "err.txt").string();

  pid_t pid = fork();
  if (pid < 0) return -2;
  if (pid == 0) {
    // The child leads a process group of its own, so that the kill at the deadline also reaches
    // processes it has started.
    setpgid(0, 0);
    int in = open("/dev/null", O_RDONLY);
    int out = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The exit codes 126 and 127 tell a failed preparation from a program that could not be
    // started. _exit skips the parent's exit handlers and stream buffers, which the child has
    // copies of.
    if (in < 0 || out < 0 || err < 0 || chdir(dirName.c_str()) != 0) _exit(126);
    dup2(in, 0), dup2(out, 1), dup2(err, 2);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  // With WNOHANG a 0 means the child is still running, so it is asked again every 20 ms until it
  // ends or the deadline passes.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      // Waits for the killed child too, or it would remain as a zombie.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A child ended by SIGSEGV (11) gives 139, one ended by SIGABRT (6) gives 134.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Plans the runs, spreads them over worker threads and then judges them together. Run fills
// plans_, seeds_ and jobs_ and sizes outcomes_ before the first thread starts. After that the
// workers only read the first three and write separate elements of outcomes_, so no lock is
// needed. CompareBuilds and Report begin once all workers are joined.
class Soak {
 public:
  Soak(Options o, GameShape shape) : o_(std::move(o)), shape_(shape) {}

  int Run() {
    // The same seeds in every build, so that the builds can be compared.
    for (uint64_t seed = o_.firstSeed, planned = 0; int(planned) < o_.games; ++seed) {
      plans_.emplace(seed, MakeSoakPlan(seed, shape_));
      // Whole plans are taken until the sum reaches the number asked for, so it can be passed:
      // with 20 games wanted and 3 in each plan, 7 seeds give 21.
      planned += uint64_t(plans_.at(seed).games);
      seeds_.push_back(seed);
    }
    // All seeds of build 0 come first, then all of build 1, and so on. CompareBuilds and Report
    // rely on this: with 7 seeds, the run of build 1 with seed index 3 is at 1 * 7 + 3 = 10.
    for (size_t b = 0; b < o_.builds.size(); ++b)
      for (uint64_t seed : seeds_) jobs_.push_back({b, seed});
    outcomes_.resize(jobs_.size());
    fs::create_directories(o_.work);

    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int i = 0; i < std::max(1, o_.jobs); ++i) workers.emplace_back([this] { Work(); });
    for (auto& w : workers) w.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    CompareBuilds();
    return Report(seconds);
  }

 private:
  void Work() {
    // The atomic counter hands out each index once, so a worker that is done early simply takes
    // the next job. Each worker stops at the first index past the end.
    for (size_t i; (i = next_++) < jobs_.size();) outcomes_[i] = RunOne(jobs_[i]);
  }

  fs::path RunDir(const Job& job) const {
    return o_.work / (o_.builds[job.build].first + "-" + std::to_string(job.seed));
  }

  Outcome RunOne(const Job& job) {
    const SoakPlan& plan = plans_.at(job.seed);
    const auto& [name, program] = o_.builds[job.build];
    const fs::path dir = RunDir(job);
    std::error_code ec;
    // Clears what an earlier soak left for the same build and seed; an old knuffix.cfg or output
    // would otherwise be taken for this run's. Through ec a failure does not throw.
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    // Links only the folders of the game. Files lying beside them, such as a knuffix.cfg, stay
    // out, so the run starts with the plan's settings or with none and writes its own into dir.
    for (const auto& entry : fs::directory_iterator(o_.game))
      if (entry.is_directory()) fs::create_directory_symlink(fs::absolute(entry.path()), dir / entry.path().filename());
    if (plan.initialCfg) WriteFile(dir / "knuffix.cfg", *plan.initialCfg);
    WriteFile(dir / "script.txt", plan.script);

    // The input path is absolute because main made the work folder so. The limit is the last event
    // in whole seconds plus 120: 45500 ms give 45 + 120 = 165.
    std::map<std::string, std::string> env = {
        {"KNUFFIX_HOST", "headless"},
        {"KNUFFIX_INPUT", (dir / "script.txt").string()},
        {"KNUFFIX_LIMIT", std::to_string(plan.lastEventMs / 1000 + 120)}};
    // Taken out of the inherited environment, so that the caller's own settings cannot change a
    // run. The machine and BLASTER come back only where the plan names them.
    std::vector<std::string> unset = {"KNUFFIX_CAPTURE", "KNUFFIX_DRIVES", "KNUFFIX_MACHINE", "BLASTER"};
    if (!plan.machine.empty()) env["KNUFFIX_MACHINE"] = plan.machine;
    if (plan.blaster) env["BLASTER"] = *plan.blaster;
    // Written before the start, so that a run which crashes or hangs has its script as well.
    WriteFile(dir / "replay.sh", ReplayScript(program, plan, env));
    const int code = Spawn(program, plan.args, dir, env, unset, o_.timeoutSeconds);

    Outcome r;
    r.done = true;
    r.out = ReadFile(dir / "out.txt");
    r.cfg = ReadFile(dir / "knuffix.cfg");
    StderrSplit err = SplitStderr(ReadFile(dir / "err.txt"));
    auto fail = [&](const std::string& what) { r.failures.push_back(what); };
    // Spawn returns -1 only for the timeout. A changed pool shows up twice, as the driver's exit
    // code 3 and as the pool line below.
    if (code == -1) fail("no end after " + std::to_string(o_.timeoutSeconds) + " s of wall time");
    else if (code != 0) fail("exit code " + std::to_string(code));
    // At most 12 lines, as a sanitizer report can be long; err.txt holds them all.
    for (size_t i = 0; i < err.otherLines.size() && i < 12; ++i) fail("stderr: " + err.otherLines[i]);
    if (!err.summary) {
      fail("no summary of the pool on stderr");
    } else {
      r.games = err.summary->games;
      r.ends = err.summary;
      r.summary = err.summary->line;
      if (!err.summary->poolUnchanged) fail("pool: " + err.summary->line);
    }
    // After another exit code the game may not have reached its shutdown, and a missing closing
    // text or knuffix.cfg would only repeat that failure.
    if (code == 0) {
      if (std::string p = EndingProblem(r.out); !p.empty()) fail(p);
      if (std::string p = CfgProblem(r.cfg); !p.empty()) fail(p + " [" + Hex(r.cfg) + "]");
    }
    // Only a run without failures is held against its plan. A different number of games is named
    // first and alone, since the settings are then likely to differ as well.
    if (r.failures.empty()) {
      if (r.games != plan.games)
        r.drift.push_back(std::to_string(plan.games) + " games planned, " + std::to_string(r.games) + " played");
      else if (r.cfg != plan.finalSettings.Bytes())
        r.drift.push_back("knuffix.cfg " + DescribeCfg(r.cfg) + ", planned " + DescribeCfg(plan.finalSettings.Bytes()));
    }
    // A run that drifted keeps its folder too, not only a failed one.
    if (r.failures.empty() && r.drift.empty() && !o_.keep) fs::remove_all(dir, ec);
    return r;
  }

  // Builds a shell script that changes to its own folder, restores the initial knuffix.cfg and
  // starts the program with the same variables and arguments.
  static std::string ReplayScript(const std::string& program, const SoakPlan& plan,
                                  const std::map<std::string, std::string>& env) {
    std::string s = "#!/bin/sh\n# " + plan.summary + "\n# sh replay.sh [PROGRAM]: runs the plan again, in the soak's game or in PROGRAM\n" +
                    "cd \"$(dirname \"$0\")\"\n";
    if (plan.initialCfg) s += "printf '" + [&] {
        std::string e;
        char b[8];
        // Three octal digits for every byte, so that a digit following it cannot be read as part
        // of the escape: byte 63 becomes \077.
        for (unsigned char c : *plan.initialCfg) std::snprintf(b, sizeof b, "\\%03o", c), e += b;
        return e;
      }() + "' > knuffix.cfg\n";
    else
      s += "rm -f knuffix.cfg\n";
    // The same four names as in RunOne's unset list; the two must stay in step or a replay runs in
    // another environment than the soak.
    s += "env -u KNUFFIX_CAPTURE -u KNUFFIX_DRIVES -u KNUFFIX_MACHINE -u BLASTER";
    // The script has already changed to its folder, so the input is named without a path and the
    // folder can be moved.
    for (const auto& [k, v] : env) s += " " + k + "='" + (k == "KNUFFIX_INPUT" ? "script.txt" : v) + "'";
    s += " \"${1:-" + program + "}\"";
    for (const auto& a : plan.args) s += " " + a;
    return s + "\n";
  }

  // Holds every further build against build 0, seed by seed. Where either run has failed already
  // the pair is skipped, as its outputs would differ for that reason. A difference is charged to
  // the later build, whichever of the two is wrong.
  void CompareBuilds() {
    const size_t n = seeds_.size();
    for (size_t b = 1; b < o_.builds.size(); ++b)
      for (size_t i = 0; i < n; ++i) {
        Outcome &first = outcomes_[i], &other = outcomes_[b * n + i];
        if (!first.failures.empty() || !other.failures.empty()) continue;
        if (first.out != other.out) other.failures.push_back("its output differs from " + o_.builds[0].first + "'s");
        if (first.cfg != other.cfg) other.failures.push_back("its knuffix.cfg differs from " + o_.builds[0].first + "'s");
        // The whole summary line is compared, so a different number of games or different endings
        // count here too.
        if (first.summary != other.summary) other.failures.push_back("its pool differs: " + other.summary);
      }
  }

  static constexpr int kDetailedFailures = 20;  // in each build; the rest are only counted

  int Report(double seconds) {
    int failed = 0, totalGames = 0;
    std::vector<std::string> failureLines, driftLines;
    std::printf("Soak: %zu seeds in %zu builds, %d at a time, %.1f s of wall time\n", seeds_.size(),
                o_.builds.size(), std::max(1, o_.jobs), seconds);
    for (size_t b = 0; b < o_.builds.size(); ++b) {
      int games = 0, runs = 0, bad = 0;
      RunSummary ends;
      std::string pool;
      for (size_t i = 0; i < seeds_.size(); ++i) {
        const Outcome& r = outcomes_[b * seeds_.size() + i];
        const std::string where = o_.builds[b].first + " seed " + std::to_string(seeds_[i]);
        ++runs;
        games += r.games;
        if (r.ends) {
          ends.lost += r.ends->lost, ends.won += r.ends->won, ends.outro += r.ends->outro;
          ends.esc += r.ends->esc, ends.quit += r.ends->quit;
        }
        // The count goes up before the comparison, so the 21st failure and those after it are left
        // out of the details but still reach the total.
        if (!r.failures.empty() && ++bad > kDetailedFailures) continue;
        if (!r.failures.empty()) {
          failureLines.push_back(where + " (" + plans_.at(seeds_[i]).summary + "):");
          for (const std::string& f : r.failures) failureLines.push_back("    " + f);
          failureLines.push_back("    replay: sh " + (RunDir(jobs_[b * seeds_.size() + i]) / "replay.sh").string());
        }
        for (const std::string& d : r.drift) driftLines.push_back(where + ": " + d);
        // One run stands for the build: the first that left a summary, from "pool " on, as in
        // "pool 40 blocks, 12 bytes free, unchanged".
        if (pool.empty() && !r.summary.empty()) pool = r.summary.substr(r.summary.find("pool "));
      }
      std::printf("  %-10s %5d games in %4d runs, %d failed: lost %d, won %d, won with the outro %d, left with Esc %d, "
                  "window closed %d\n             %s\n",
                  o_.builds[b].first.c_str(), games, runs, bad, ends.lost, ends.won, ends.outro, ends.esc, ends.quit,
                  pool.c_str());
      failed += bad;
      totalGames += games;
    }
    if (!driftLines.empty()) {
      std::printf("Runs that went another way than planned (%zu; not failures):\n", driftLines.size());
      for (size_t i = 0; i < driftLines.size() && i < 20; ++i) std::printf("  %s\n", driftLines[i].c_str());
    }
    for (const std::string& line : failureLines) std::printf("%s\n", line.c_str());
    std::printf("%d games, %d runs failed\n", totalGames, failed);
    // Drift does not change the exit code.
    return failed == 0 ? 0 : 1;
  }

  Options o_;
  GameShape shape_;
  std::map<uint64_t, SoakPlan> plans_;
  std::vector<uint64_t> seeds_;
  std::vector<Job> jobs_;
  std::vector<Outcome> outcomes_;
  std::atomic<size_t> next_{0};
};

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves i past it. At the end of the line it gives an empty
    // string, which atoi turns into 0.
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--game") o.game = value();
    else if (a == "--work") o.work = value();
    else if (a == "--games") o.games = std::atoi(value().c_str());
    else if (a == "--jobs") o.jobs = std::atoi(value().c_str());
    else if (a == "--first-seed") o.firstSeed = std::strtoull(value().c_str(), nullptr, 10);
    else if (a == "--timeout") o.timeoutSeconds = std::atoi(value().c_str());
    else if (a == "--keep") o.keep = true;
    else if (a == "--script") o.scriptSeed = std::strtoull(value().c_str(), nullptr, 10);
    else if (size_t eq = a.find('='); eq != std::string::npos && eq > 0) o.builds.emplace_back(a.substr(0, eq), a.substr(eq + 1));
    else return false;
  }
  // --script needs only the game folder; a soak also needs at least one build and a positive
  // number of games.
  return !o.game.empty() && (o.scriptSeed || (!o.builds.empty() && o.games > 0));
}

}  // namespace
}  // namespace knuffix::soak

// Exit code 0 means every run passed or a plan was printed, 1 that runs failed, 2 that the options
// or the game folder could not be used.
int main(int argc, char** argv) {
  using namespace knuffix::soak;
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: soak --game DIR [--work DIR] [--games N] [--jobs J] [--first-seed S] [--timeout SECONDS] "
                 "[--keep] NAME=PROGRAM...\n       soak --game DIR --script SEED\n");
    return 2;
  }
  std::string error;
  // Read before either mode, since the plans depend on it: a seed gives the same plan in --script
  // and in a soak only with the same game folder.
  std::optional<GameShape> shape = ReadGameShape(o.game, error);
  if (!shape) {
    std::fprintf(stderr, "soak: %s\n", error.c_str());
    return 2;
  }
  if (o.scriptSeed) {
    SoakPlan plan = MakeSoakPlan(*o.scriptSeed, *shape);
    std::printf("# seed %llu: %s; intro %d frames, outro %d frames\n", (unsigned long long)*o.scriptSeed,
                plan.summary.c_str(), shape->introFrames, shape->outroFrames);
    std::fwrite(plan.script.data(), 1, plan.script.size(), stdout);
    return 0;
  }
  // The runs start in their own folders.
  for (auto& build : o.builds) build.second = std::filesystem::absolute(build.second).string();
  // Spawn changes to the run's folder before it starts the game, which then opens its input script
  // by this path; a relative one would lead elsewhere.
  o.work = std::filesystem::absolute(o.work);
  return Soak(std::move(o), *shape).Run();
}
