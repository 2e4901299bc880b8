/*
 * Runs a program natively and then once more under node, and turns each difference between the two
 * into a test failure. The start folder is copied before the native run, so both begin with the
 * same files, and paths in the environment and arguments are rewritten to the copy. Afterwards
 * exit code, output and file trees are compared, and the caller gets the native result alone.
 */
#include "e2e/wasm_twin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "hosts/png_decode.h"
#include "support/test_board.h"

namespace knuffix::e2e {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The search resumes behind the inserted text, so a replacement that contains `from` itself is not
// replaced again. An empty `from` would match at every position and returns the text unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); !from.empty() && at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Regular files under `root` by their relative path; links are the test's
// own (the game data) and not followed.
std::set<std::string> FilesUnder(const fs::path& root) {
  std::set<std::string> files;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return files;
  // The error_code overloads turn the iterator into the end iterator on failure, so an unreadable
  // folder ends the listing instead of throwing.
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
    if (!it->is_symlink() && it->is_regular_file()) files.insert(fs::relative(it->path(), root).string());
  return files;
}

// PNGs are the same picture (the web build writes them uncompressed); every
// other file the same bytes.
bool SameFile(const fs::path& a, const fs::path& b) {
  if (a.extension() == ".png") {
    testing::DecodedPng pa = testing::DecodePng(a.string()), pb = testing::DecodePng(b.string());
    // Both must decode: two PNGs that cannot be read count as different.
    return pa.ok && pb.ok && pa.width == pb.width && pa.height == pb.height && pa.rgb == pb.rgb;
  }
  return ReadBytes(a) == ReadBytes(b);
}

void ExpectSameTrees(const fs::path& native, const fs::path& wasm, const std::string& what) {
  std::set<std::string> nativeFiles = FilesUnder(native), wasmFiles = FilesUnder(wasm);
  EXPECT_EQ(nativeFiles, wasmFiles) << what << ": the wasm run left other files";
  // A file missing on one side is already reported by the comparison of the names; only files
  // present in both are opened.
  for (const std::string& f : nativeFiles) {
    if (wasmFiles.count(f)) {
      EXPECT_TRUE(SameFile(native / f, wasm / f)) << what << ": " << f << " differs in the wasm run";
    }
  }
}

}  // namespace

RunResult RunWithWasmTwin(const std::string& program, const RunOptions& options, const Runner& run) {
  const char* twinDir = std::getenv("KNUFFIX_E2E_WASM");
  fs::path script = twinDir ? fs::path(twinDir) / (fs::path(program).filename().string() + ".js") : fs::path();
  // A run in the test's own folder has no folder of its own to copy.
  if (!twinDir || !fs::exists(script) || options.cwd.empty()) return run(program, options);

  testing::TempDir twin;
  fs::path work = twin.path() / "work";
  // This has to come before the native run, which may change the folder. Links are copied as
  // links, so linked game data is not duplicated.
  fs::copy(options.cwd, work, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  RunOptions wasm = options;
  wasm.cwd = work.string();
  for (auto& [name, value] : wasm.env) value = Replace(value, options.cwd, wasm.cwd);
  for (auto& arg : wasm.args) arg = Replace(arg, options.cwd, wasm.cwd);
  // The runner starts /usr/bin/env, which finds node through PATH; the script must therefore stand
  // before the program's own arguments.
  wasm.args.insert(wasm.args.begin(), {"node", "--no-experimental-fetch", fs::absolute(script).string()});
  // Captures outside the run's folder go to a folder of the twin's own.
  std::string nativeCaptures = options.env.count("KNUFFIX_CAPTURE") ? options.env.at("KNUFFIX_CAPTURE") : "";
  // The test for an empty value comes first, because operator[] would otherwise add
  // KNUFFIX_CAPTURE to an environment that had none.
  bool capturesApart = !nativeCaptures.empty() && wasm.env["KNUFFIX_CAPTURE"] == nativeCaptures;
  if (capturesApart) wasm.env["KNUFFIX_CAPTURE"] = (twin.path() / "captures").string();

  RunResult native = run(program, options);
  RunResult web = run("/usr/bin/env", wasm);
  std::string what = fs::path(program).filename().string() + " as wasm";
  EXPECT_EQ(native.exitCode, web.exitCode) << what << ": " << web.err;
  EXPECT_EQ(native.out, web.out) << what;
  // Messages may name the work folder, so the twin's path is turned back into the native one
  // before comparing.
  EXPECT_EQ(native.err, Replace(web.err, wasm.cwd, options.cwd)) << what;
  ExpectSameTrees(options.cwd, work, what);
  if (capturesApart) ExpectSameTrees(nativeCaptures, wasm.env["KNUFFIX_CAPTURE"], what);
  return native;
}

}  // namespace knuffix::e2e
