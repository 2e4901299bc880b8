// The installer.
#include "installer/installer.h"
#include "platform/hosts/program.h"

// The value that RunProgramObject returns becomes the exit status.
int main(int argc, char** argv) {
  return knuffix::platform::RunProgramObject<knuffix::installer::Installer>({"install"}, argc, argv);
}
