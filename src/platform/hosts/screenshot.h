// F12 (and PrintScreen) in the window: the screen as the program drew it,
// into the player's folder.
#pragma once
#include <ctime>
#include <string>
#include <vector>

namespace knuffix::platform {
class Board;
class Vga;
}

namespace knuffix::platform::hosts {

// Writes the graphics screen into `folder` (made when missing) as NAME.png,
// the mode's own pixels (with its palette in a 256-colour mode), and
// NAME-1280x960.png, the same enlarged to 4:3 with every pixel kept sharp.
// NAME is `program` and the local date and time `when`, with -2, -3 ... when
// a screenshot of that second exists. Returns NAME, or empty with a reason.
std::string SaveScreenshot(const Vga& vga, const std::string& folder, const std::string& program,
                           std::time_t when, std::string& error);

struct HostOptions;

// F12: a screenshot into screenshots/ of the player's folder (the current
// one), noted in a recording; one line on stderr says where it went.
void TakePlayerScreenshot(const Board& board, const HostOptions& options);

}  // namespace knuffix::platform::hosts
