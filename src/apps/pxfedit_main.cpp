// The picture editor.
#include "editor/pxf_edit.h"
#include "platform/hosts/program.h"

// What RunProgramObject returns is passed on as exit status.
int main(int argc, char** argv) {
  return knuffix::platform::RunProgramObject<knuffix::editor::PxfEdit>({"pxfedit"}, argc, argv);
}
