// Video mode, frame buffer, palette and the module's error texts.
#include <algorithm>
#include <cstring>

#include "graphics/graphics.h"
#include "platform/dos/cp437.h"

namespace knuffix::graphics {

using platform::operator""_cp;
using platform::Regs;

namespace {

constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint8_t kRetraceBit = 0x08;
constexpr uint32_t kVideoWindow = 0xA0000;
constexpr uint32_t kWindowBytes = 0x10000;

}  // namespace

Graphics::Graphics(platform::Board& board, flatmem::FlatMemory& flat)
    : board_(board), flat_(flat) {
  controllerInfo = board_.dos.StaticBuffer(256);
  modeInfo = board_.dos.StaticBuffer(256);
}

void Graphics::InitGraphics() {
  vesaModeCount = 0;
  DetectVesa();
  clipWindow = {};
}

void Graphics::DetectVesa() {
  vesaModes[0] = {0x13, 320, 200};
  Regs r;
  r.ax = 0x4F00;
  r.es = controllerInfo.seg;
  r.di = controllerInfo.off;
  board_.Int(0x10, r);
  graphError = r.ah();
  if (graphError == 0) {
    auto& mem = board_.mem;
    vesaModeCount = 1;
    const uint32_t listOff = mem.Read16(controllerInfo.Linear() + 14);
    const uint32_t listSeg = mem.Read16(controllerInfo.Linear() + 16);
    // The walk stays inside the list's segment, so a list without its
    // terminator still ends.
    int16_t current = 1;
    for (uint32_t off = listOff; current > 0 && off + 1 <= 0xFFFF; off += 2) {
      current = int16_t(mem.Read16(listSeg * 16 + off));
      QueryVesaMode(uint16_t(current));
      if (graphError == 0 && mem.Read8(modeInfo.Linear() + 25) == 8 &&
          vesaModeCount < kMaxVesaModes) {
        // Modes beyond the table's 64 entries are not listed.
        vesaModes[vesaModeCount] = {uint16_t(current), mem.Read16(modeInfo.Linear() + 18),
                                    mem.Read16(modeInfo.Linear() + 20)};
        ++vesaModeCount;
      }
    }
  }
  graphError = 0;
}

void Graphics::QueryVesaMode(uint16_t mode) {
  Regs r;
  r.ax = 0x4F01;
  r.cx = mode;
  r.es = modeInfo.seg;
  r.di = modeInfo.off;
  board_.Int(0x10, r);
  graphError = r.ah();
}

void Graphics::SetGraphMode(uint16_t mode) {
  auto& mem = board_.mem;
  if (mode == 0x13) {
    screenWidth = 320;
    screenHeight = 200;
    currentMode = 0x13;
  } else {
    QueryVesaMode(mode);
    if (graphError != 0) return;
    const uint32_t info = modeInfo.Linear();
    currentMode = mode;
    screenWidth = mem.Read16(info + 18);
    screenHeight = mem.Read16(info + 20);
    const uint16_t granularity = mem.Read16(info + 4);
    const uint16_t size = mem.Read16(info + 6);
    windowNumber = (mem.Read8(info + 2) & 5) != 0 ? 0 : 1;
    windowSegment = mem.Read16(info + (windowNumber == 0 ? 8 : 10));
    windowStep = granularity == 0 ? 0 : uint8_t(size / granularity);
    dwordsPerWindow = uint16_t(size * 256);
    windowFunction = FarPtr{mem.Read16(info + 14), mem.Read16(info + 12)};
  }
  maxX = uint16_t(screenWidth - 1);
  maxY = uint16_t(screenHeight - 1);

  if (board_.dos.LargestFreeBlock() < kScratchSize) {
    graphError = graph_error::kNoMemory;
    return;
  }
  const uint32_t pixels = uint32_t(screenWidth) * screenHeight;
  if (flat_.LargestFlatBlock() < pixels || !flat_.AllocFlat(frameBuffer, pixels)) {
    graphError = graph_error::kNoMemory;
    return;
  }
  scratchBuffer = board_.dos.GetMem(kScratchSize);

  Regs r;
  r.ax = 0x0F00;
  board_.Int(0x10, r);
  savedBiosMode = r.al();

  if (mode == 0x13) {
    r = {};
    r.ax = 0x0013;
    board_.Int(0x10, r);
    graphError = 0;
  } else {
    r = {};
    r.ax = 0x4F02;
    r.bx = mode;
    board_.Int(0x10, r);
    graphError = r.ah();
  }
  if (graphError != 0) {
    graphError = graph_error::kModeRefused;
    return;
  }
  SetClipWindow(0, 0, maxX, maxY);
}

void Graphics::CloseGraph() {
  if (frameBuffer != 0) flat_.FreeFlat(frameBuffer);
  frameBuffer = 0;
  if (!scratchBuffer.IsNull()) board_.dos.FreeMem(scratchBuffer);
  scratchBuffer = {};
  Regs r;
  r.ax = savedBiosMode;
  board_.Int(0x10, r);
}

uint8_t* Graphics::Frame() {
  if (frameBuffer < platform::Memory::kExtendedStart) return nullptr;
  return board_.mem.Direct(frameBuffer, size_t(screenWidth) * screenHeight);
}

const uint8_t* Graphics::Frame() const { return const_cast<Graphics*>(this)->Frame(); }

// Copies `units` units of 4 bytes to the graphics window at `windowOffset`,
// straight into the card's memory behind it.
void Graphics::CopyToWindow(uint32_t windowOffset, const uint8_t* source, uint32_t units) {
  uint32_t room = 0;
  uint8_t* window = board_.vga.WindowBytes(windowOffset, room);
  if (window == nullptr) return;
  const uint32_t bytes = std::min(units * 4, room & ~3u);
  // A plain loop of 4-byte moves: the compiler widens it, and it avoids the
  // slow string-move path some processors take for these buffer distances.
  for (uint32_t i = 0; i < bytes; i += 4) {
    uint32_t v;
    std::memcpy(&v, source + i, 4);
    std::memcpy(window + i, &v, 4);
  }
}

void Graphics::ShowFrame() {
  const uint8_t* source = Frame();
  if (source == nullptr) return;
  if (currentMode == 0x13) {
    CopyToWindow(0, source, 16000);
    return;
  }
  ShowFrameBanked(source);
}

void Graphics::ShowFrameBanked(const uint8_t* source) {
  uint32_t remaining = (uint32_t(screenWidth) * screenHeight) / 4;
  // A window that is empty or lies off the graphics window cannot take a
  // copy; the frame then stays unshown instead of spilling elsewhere.
  const uint32_t windowStart = uint32_t(windowSegment) * 16;
  if (dwordsPerWindow == 0 || windowStart < kVideoWindow || windowStart >= kVideoWindow + kWindowBytes)
    return;
  const uint32_t windowRoom = kVideoWindow + kWindowBytes - windowStart;
  uint16_t position = 0;
  while (remaining > 0) {
    Regs r;
    r.bx = windowNumber;  // BH = 0: set the window position
    r.dx = position;
    board_.CallFar(windowFunction, r);
    const uint32_t units = std::min<uint32_t>(remaining, dwordsPerWindow);
    CopyToWindow(windowStart - kVideoWindow, source, std::min(units, windowRoom / 4));
    source += units * 4;
    remaining -= units;
    position = uint16_t(position + windowStep);
  }
}

void Graphics::ClearFrame(uint8_t colour) {
  if (uint8_t* frame = Frame()) {
    const size_t units = (size_t(screenWidth) * screenHeight) / 4;
    std::memset(frame, colour, units * 4);
  }
}

void Graphics::SetPalette() {
  board_.Out8(kDacWriteIndex, 0);
  for (uint8_t v : paletteArray) board_.Out8(kDacData, v);
}

void Graphics::WaitRetrace() {
  // Each read of the status port is a service point; the board idles a
  // program that keeps reading the same answer.
  while ((board_.In8(kInputStatus) & kRetraceBit) == 0) {
  }
  while ((board_.In8(kInputStatus) & kRetraceBit) != 0) {
  }
}

uint8_t Graphics::TakeGraphError() {
  const uint8_t code = graphError;
  graphError = 0;
  return code;
}

std::string Graphics::GraphErrorText(uint16_t code) const {
  switch (code) {
    case 0: return "Kein Fehler."_cp;
    case 1: return "Nicht genügend Speicher."_cp;
    case 2: return "Lesefehler von Disk/Platte."_cp;
    case 3: return "Falsches Format."_cp;
    case 4: return "Unbestimmter Fehler"_cp;
    default: return "Fehler der Grafikkarte."_cp;
  }
}

}  // namespace knuffix::graphics
