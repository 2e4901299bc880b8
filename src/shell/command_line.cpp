/*
 * Compares the program's parameters with three fixed words, ignoring case, and returns the matches
 * as flags.
 */
#include "shell/command_line.h"

#include "platform/dos/cp437.h"

namespace knuffix::shell {

using namespace platform;

std::string UpperCaseParam(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Plain char may be signed; 0x84 would then be negative and never equal the codes below.
    auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z') c = char(b - 'a' + 'A');
    else if (b == 0x84) c = char(0x8E);  // ä
    else if (b == 0x94) c = char(0x99);  // ö
    else if (b == 0x81) c = char(0x9A);  // ü
  }
  return out;
}

namespace {

void WriteHelp(Crt& crt) {
  crt.WriteLn();
  crt.WriteLn("Parameter:  Funktion:"_cp);
  crt.WriteLn(std::string(77, '-'));
  crt.WriteLn("   detect - Soundkarte hardwareseitig erkennen, SET BLASTER nicht"_cp);
  crt.WriteLn("            verwenden"_cp);
  crt.WriteLn("  nosound - Soundkarte nicht verwenden (falls der Rechner beim Start abstürtzt,"_cp);
  crt.WriteLn("            diese Option versuchen)"_cp);
  crt.WriteLn("     help - Diesen Hilfetext anzeigen"_cp);
}

}  // namespace

// Unknown words are passed over and repeated ones change nothing. For "detect help nosound"
// detectFlag and helpRequested are set, while noSoundFlag stays false. Ending the program after
// HELP is left to the caller.
CommandLine ParseCommandLine(Board& board) {
  CommandLine result;
  for (const std::string& param : board.dos.Params()) {
    std::string word = UpperCaseParam(param);
    if (word == "DETECT") {
      result.detectFlag = true;
    } else if (word == "NOSOUND") {
      result.noSoundFlag = true;
    } else if (word == "HELP") {
      WriteHelp(board.crt);
      result.helpRequested = true;
      break;
    }
  }
  return result;
}

}  // namespace knuffix::shell
