// The converter's commands: PNG to PXF and back, pictures to a picture
// library and a library to a folder of pictures, rat position tables to
// text and back. Each returns an exit code, warning lines, and, when it
// fails, one line that says why.
#pragma once
#include <string>
#include <vector>

namespace knuffix::pxfconv {

namespace exit_code {
constexpr int kOk = 0;
constexpr int kUsage = 1;        // the command line is not understood
constexpr int kCannotRead = 2;   // an input file cannot be read
constexpr int kNotAccepted = 3;  // an input is not one the converter takes
constexpr int kExists = 4;       // an output file exists and --force was not given
constexpr int kCannotWrite = 5;  // an output file cannot be written
}  // namespace exit_code

struct Outcome {
  int code = exit_code::kOk;
  std::string message;                // empty on success
  std::vector<std::string> warnings;  // also on success
};

// The whole command line after the program name.
Outcome RunConverter(const std::vector<std::string>& args);

extern const char* const kUsage;

// The list of pictures a folder made by `unpack` holds, in library order.
extern const char* const kListName;

// Pictures wider or taller than this get a warning: the game draws nothing
// larger (its screen is 320 x 200, the menu tile 256 x 256).
constexpr unsigned kLargestWidth = 320;
constexpr unsigned kLargestHeight = 256;

}  // namespace knuffix::pxfconv
