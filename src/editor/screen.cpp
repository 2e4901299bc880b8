// The mode 13h screen: buffers, mode switches, the DAC and the retrace.
#include <cstring>

#include "editor/editor_graphics.h"

namespace knuffix::editor {

using platform::FarPtr;
using platform::Regs;

namespace {

// Reading and writing the DAC start from separate index ports but share one data port, so a
// transfer must set the matching index first.
constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint8_t kRetraceBit = 0x08;
constexpr uint32_t kVideoMemory = 0xA0000;

}  // namespace

EditorGraphics::EditorGraphics(platform::Board& board) : board_(board) {}

void EditorGraphics::InitEditorGraphics() { SetViewport(0, 0, 319, 199); }

FarPtr EditorGraphics::Allocate(uint32_t bytes) { return board_.dos.GetMem(bytes); }

uint8_t* EditorGraphics::Direct(FarPtr block, uint32_t bytes) const {
  // A null result means there is no buffer to reach: ClearBuffer and ShowBuffer then do nothing,
  // and the picture loaders use a vector of their own.
  if (block.IsNull() || bytes == 0) return nullptr;
  return board_.mem.Direct(block.Linear(), bytes);
}

// The switch to mode 13h comes last, so a failure leaves the screen in text mode, where InitEditor
// can still print its message.
void EditorGraphics::OpenScreen() {
  gfxError = gfx_error::kNone;
  if (board_.dos.LargestFreeBlock() < kBackBufferSize + kWorkBufferSize) {
    gfxError = gfx_error::kNoMemory;
    return;
  }
  backBlock_ = Allocate(kBackBufferSize);
  workBlock_ = Allocate(kWorkBufferSize);
  if (backBlock_.IsNull() || workBlock_.IsNull()) {  // the two did not fit side by side
    // Whichever block was obtained goes back, and both pointers are reset so that CloseScreen
    // cannot free it a second time.
    if (!backBlock_.IsNull()) board_.dos.FreeMem(backBlock_);
    if (!workBlock_.IsNull()) board_.dos.FreeMem(workBlock_);
    backBlock_ = workBlock_ = {};
    gfxError = gfx_error::kNoMemory;
    return;
  }
  backBuffer_ = Direct(backBlock_, kBackBufferSize);
  workBuffer_ = Direct(workBlock_, kWorkBufferSize);
  Regs r;
  r.ax = 0x0013;  // loads the standard VGA palette into the DAC
  board_.Int(0x10, r);
}

void EditorGraphics::CloseScreen() {
  if (!backBlock_.IsNull()) board_.dos.FreeMem(backBlock_);
  if (!workBlock_.IsNull()) board_.dos.FreeMem(workBlock_);
  backBlock_ = workBlock_ = {};
  backBuffer_ = workBuffer_ = nullptr;
  Regs r;
  r.ax = 0x0003;
  board_.Int(0x10, r);
}

void EditorGraphics::UploadPalette() {
  // The index is set once: the DAC moves on to the next colour after each three data bytes, red,
  // green, blue.
  board_.Out8(kDacWriteIndex, 0);
  for (uint8_t v : paletteTable) board_.Out8(kDacData, v);
}

// Overwrites paletteTable with what the DAC holds, so table changes that were not uploaded are
// lost.
void EditorGraphics::FetchPalette() {
  board_.Out8(kDacReadIndex, 0);
  for (uint8_t& v : paletteTable) v = board_.In8(kDacData);
}

void EditorGraphics::SetColour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  // Three bytes a colour: index 10 fills entries 30, 31 and 32. The whole table is then uploaded,
  // along with other changes waiting in it.
  paletteTable[size_t(index) * 3] = red;
  paletteTable[size_t(index) * 3 + 1] = green;
  paletteTable[size_t(index) * 3 + 2] = blue;
  UploadPalette();
}

void EditorGraphics::ClearBuffer(uint8_t colour) {
  if (backBuffer_) std::memset(backBuffer_, colour, kBackBufferSize);
}

void EditorGraphics::ShowBuffer() {
  if (backBuffer_) board_.mem.WriteBlock(kVideoMemory, backBuffer_, kBackBufferSize);
}

void EditorGraphics::WaitVerticalRetrace() {
  // Every read of the status port is a service point; the board idles a
  // program that keeps reading the same answer.
  while ((board_.In8(kInputStatus) & kRetraceBit) == 0) {
  }
  // A call made during a retrace passes the first loop at once. Waiting here for the bit to clear
  // makes the return fall at a retrace's end, so a loop calling this runs at most once a refresh.
  while ((board_.In8(kInputStatus) & kRetraceBit) != 0) {
  }
}

std::string WithDefaultExtension(std::string_view name, std::string_view extension) {
  std::string out(name);
  if (out.find('.') == std::string::npos) out += extension;
  return out;
}

}  // namespace knuffix::editor
