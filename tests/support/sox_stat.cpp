/*
 * Runs sox twice on a file, once for its statistics and once for its rate, and picks the numbers
 * out of the text. If either run or a field fails, there is no result at all.
 */
#include "support/sox_stat.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace knuffix::testing {
namespace {

// The command's standard output and error, or nullopt on a non-zero exit.
std::optional<std::string> Run(const std::string& command) {
  // The shell joins both streams, because sox writes the stat report to standard error.
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[512];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}

std::string Quoted(const std::filesystem::path& p) {
  std::string q = "'";
  // A quote inside the name closes the string, adds an escaped quote and opens it again: a'b
  // becomes 'a'\''b'.
  for (char c : p.string()) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The number after "label:" in sox's report, or nullopt.
std::optional<double> Field(const std::string& report, const std::string& label) {
  size_t at = report.find(label + ":");
  if (at == std::string::npos) return std::nullopt;
  // strtod skips the blanks between colon and number.
  return std::strtod(report.c_str() + at + label.size() + 1, nullptr);
}

}  // namespace

std::optional<SoxStat> RunSoxStat(const std::filesystem::path& file) {
  std::optional<std::string> report = Run("sox " + Quoted(file) + " -n stat");
  std::optional<std::string> rate = Run("sox --i -r " + Quoted(file));
  if (!report || !rate) return std::nullopt;
  auto samples = Field(*report, "Samples read");
  auto maximum = Field(*report, "Maximum amplitude");
  auto minimum = Field(*report, "Minimum amplitude");
  if (!samples || !maximum || !minimum) return std::nullopt;
  return SoxStat{long(*samples), *maximum, *minimum, std::strtod(rate->c_str(), nullptr)};
}

}  // namespace knuffix::testing
