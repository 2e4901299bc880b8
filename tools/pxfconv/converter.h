// The converter's commands: PNG to PXF and back, several PNGs to a picture
// library and a library to numbered PNGs. Each returns an exit code and,
// when it fails, one line that says why.
#pragma once
#include <string>
#include <vector>

namespace knuffix::pxfconv {

namespace exit_code {
constexpr int kOk = 0;
constexpr int kUsage = 1;        // the command line is not understood
constexpr int kCannotRead = 2;   // an input file cannot be read
constexpr int kNotAccepted = 3;  // an input is not a picture the converter takes
constexpr int kExists = 4;       // an output file exists and --force was not given
constexpr int kCannotWrite = 5;  // an output file cannot be written
}  // namespace exit_code

struct Outcome {
  int code = exit_code::kOk;
  std::string message;  // empty on success
};

// The whole command line after the program name.
Outcome RunConverter(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace knuffix::pxfconv
