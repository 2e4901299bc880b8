// The board and the editor's graphics module with its screen open, for the
// targets that feed the editor's readers.
#pragma once
#include <memory>

#include "editor/editor_graphics.h"
#include "harness.h"

namespace knuffix::fuzz {

struct EditorContext {
  std::unique_ptr<platform::Board> board = testing::MakeBoard({}, RunFolder().str());
  editor::EditorGraphics gfx{*board};
  EditorContext() {
    gfx.InitEditorGraphics();
    gfx.OpenScreen();
  }
};

}  // namespace knuffix::fuzz
