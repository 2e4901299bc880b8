// The installer.
#include "installer/installer.h"
#include "platform/board/program.h"

int main(int argc, char** argv) {
  return knuffix::platform::RunProgramObject<knuffix::installer::Installer>({"install"}, argc, argv);
}
