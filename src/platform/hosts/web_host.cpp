#include "platform/hosts/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/dos/cp437.h"
#include "platform/hosts/text_screen.h"
#include "platform/pc/board.h"

namespace knuffix::platform::hosts {
namespace {

constexpr const char* kCanvas = "#screen";

// Sleeps on the page's clock, yielding to the browser (the program's stack
// is unwound and rewound by Asyncify). Input and the page being left call
// Module.knuffixWake to end the sleep early.
// Module.knuffixTiming adds up what the wakes cost: each from its start to
// the program asleep again (busyMs), and of that the rewinding of the stack
// up to here and its unwinding from here (asyncifyMs).
EM_JS(void, web_sleep, (double ms), {
  var timing = Module.knuffixTiming || (Module.knuffixTiming = {busyMs: 0, asyncifyMs: 0, wakes: 0, mark: 0});
  var now = performance.now();
  if (Asyncify.state === Asyncify.State.Rewinding) {
    timing.asyncifyMs += now - timing.mark;  // rewound: the program goes on
    Asyncify.handleSleep(null);
    return;
  }
  timing.mark = now;  // the unwinding starts
  Asyncify.handleSleep(function(wakeUp) {
    var done = false;
    var wake = function() {
      if (done) return;
      done = true;
      clearTimeout(timer);
      Module.knuffixWake = null;
      var start = timing.mark = performance.now();
      try {
        wakeUp();  // rewinds, runs the program up to its next sleep, unwinds
      } finally {
        var end = performance.now();
        timing.busyMs += end - start;
        timing.asyncifyMs += end - timing.mark;
        timing.wakes++;
      }
    };
    var timer = setTimeout(wake, ms);
    Module.knuffixWake = wake;
  });
});

// Input arrived: the sleeping board wakes, but only once this event
// handler has returned (the board must not run inside it).
EM_JS(void, web_wake_soon, (), {
  if (Module.knuffixWake) setTimeout(function() { if (Module.knuffixWake) Module.knuffixWake(); }, 0);
});

// The screen's pixels (RGBA) into the canvas, which the page scales.
EM_JS(void, web_show_frame, (const uint32_t* pixels, int w, int h), {
  var page = Module.knuffixPage;
  if (page) page.showFrame(new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4), w, h);
});

EM_JS(void, web_show_graphics, (int on), {
  if (Module.knuffixPage) Module.knuffixPage.showGraphics(!!on);
});

EM_JS(void, web_text, (const char* utf8), {
  if (Module.knuffixPage) Module.knuffixPage.text(UTF8ToString(utf8));
});

EM_JS(void, web_audio_open, (), {
  if (Module.knuffixAudio) Module.knuffixAudio.open();
});

EM_JS(void, web_audio_play, (const uint8_t* samples, int count, int rate), {
  if (Module.knuffixAudio) Module.knuffixAudio.play(HEAPU8.subarray(samples, samples + count), rate);
});

EM_JS(void, web_finished, (), {
  if (Module.knuffixPage) Module.knuffixPage.finished();
});

std::optional<BiosKey> KeyOfEvent(const EmscriptenKeyboardEvent& e) {
  std::string_view key(e.key);
  static const std::pair<std::string_view, BiosKey> named[] = {
      {"Escape", KeyForCharacter(27)},  {"Enter", KeyForCharacter(13)},   {"Backspace", KeyForCharacter(8)},
      {"Tab", KeyForCharacter(9)},      {"ArrowUp", {scan::kUp, 0}},      {"ArrowDown", {scan::kDown, 0}},
      {"ArrowLeft", {scan::kLeft, 0}},  {"ArrowRight", {scan::kRight, 0}}, {"Home", {scan::kHome, 0}},
      {"End", {scan::kEnd, 0}},         {"PageUp", {scan::kPgUp, 0}},     {"PageDown", {scan::kPgDn, 0}},
      {"Insert", {scan::kInsert, 0}},   {"Delete", {scan::kDelete, 0}}};
  for (const auto& [name, bios] : named)
    if (key == name) return bios;
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    int n = std::atoi(e.key + 1);
    if (n >= 1 && n <= 10) return BiosKey{uint8_t(scan::kF1 + n - 1), 0};
  }
  // A character key: its character in code page 437; letters with Ctrl
  // give control characters, with Alt no character.
  std::string cp437 = Cp437FromUtf8(std::string(key));
  if (cp437.size() != 1 || e.metaKey) return std::nullopt;
  uint8_t c = uint8_t(cp437[0]);
  BiosKey bios = KeyForCharacter(c);
  bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  if (e.ctrlKey) return letter ? std::optional<BiosKey>(BiosKey{bios.scan, uint8_t((c | 0x20) - 'a' + 1)}) : std::nullopt;
  if (e.altKey) return letter ? std::optional<BiosKey>(BiosKey{bios.scan, 0}) : std::nullopt;
  return bios;
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void* user) {
  std::optional<BiosKey> key = KeyOfEvent(*e);
  if (!key) return EM_FALSE;  // the browser's own keys stay its own
  static_cast<WebHost*>(user)->Queue({WebHost::Input::Key, 0, 0, *key});
  web_wake_soon();
  return EM_TRUE;  // no scrolling, no find-as-you-type, no help page
}

EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* e, void* user) {
  static_cast<WebHost*>(user)->MovePointer(e->targetX, e->targetY);
  web_wake_soon();
  return EM_TRUE;
}

EM_BOOL OnMouseButton(int type, const EmscriptenMouseEvent* e, void* user) {
  if (e->button != 0 && e->button != 2) return EM_FALSE;
  auto* host = static_cast<WebHost*>(user);
  host->MovePointer(e->targetX, e->targetY);
  host->Queue({WebHost::Input::Button, e->button == 0 ? 0 : 1, type == EMSCRIPTEN_EVENT_MOUSEDOWN ? 1 : 0, {}});
  web_wake_soon();
  return EM_TRUE;
}

// The page then wakes the board (pagehide) to let the program end.
const char* OnBeforeUnload(int, const void*, void* user) {
  static_cast<WebHost*>(user)->LeavePage();
  return nullptr;
}

// How long a left page's program may run on without yielding.
constexpr double kLeavingMs = 2000;

}  // namespace

WebHost::WebHost(HostOptions options) : options_(std::move(options)) {}

WebHost::~WebHost() {
  emscripten_html5_remove_all_event_listeners();
}

void WebHost::Attach(Board& board) {
  Host::Attach(board);
  emscripten_set_keydown_callback(kCanvas, this, EM_TRUE, OnKeyDown);
  emscripten_set_mousemove_callback(kCanvas, this, EM_TRUE, OnMouseMove);
  emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, OnMouseButton);
  emscripten_set_mouseup_callback(kCanvas, this, EM_TRUE, OnMouseButton);
  emscripten_set_beforeunload_callback(this, OnBeforeUnload);
}

void WebHost::LeavePage() {
  board_->RequestQuit();
  leftAtMs_ = emscripten_get_now();
}

void WebHost::MovePointer(double cssX, double cssY) {
  double cssW = 0, cssH = 0;
  if (!modeW_ || !modeH_ || emscripten_get_element_css_size(kCanvas, &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS ||
      cssW <= 0 || cssH <= 0)
    return;
  int sx = std::clamp(int(std::floor(cssX * modeW_ / cssW)), 0, modeW_ - 1);
  int sy = std::clamp(int(std::floor(cssY * modeH_ / cssH)), 0, modeH_ - 1);
  Queue({Input::Move, sx, sy, {}});
}

void WebHost::Pump() {
  if (!board_) return;
  while (!input_.empty()) {
    Input in = input_.front();
    input_.pop_front();
    switch (in.kind) {
      case Input::Move: {
        // Screen pixels to the driver's range (the same numbers when the range is the screen).
        const MouseDriver& m = board_->mouse;
        int x = m.MinX() + in.x * (m.MaxX() - m.MinX() + 1) / modeW_;
        int y = m.MinY() + in.y * (m.MaxY() - m.MinY() + 1) / modeH_;
        board_->mouse.HostMoveTo(x, y);
        break;
      }
      case Input::Button:
        board_->mouse.HostButton(in.x, in.y != 0);
        break;
      case Input::Key:
        board_->keyboard.Push(in.key.scan, in.key.character);
        break;
    }
  }
}

void WebHost::WaitForInput(uint64_t ns) {
  if (!input_.empty()) return;
  if (Hurries()) return;
  web_sleep(double(ns) / 1e6);
}

bool WebHost::Hurries() const { return leftAtMs_ >= 0 && emscripten_get_now() - leftAtMs_ < kLeavingMs; }

void WebHost::OnModeChange() {
  const Vga& vga = board_->vga;
  modeW_ = vga.IsGraphics() ? vga.Width() : 0;
  modeH_ = vga.IsGraphics() ? vga.Height() : 0;
  web_show_graphics(vga.IsGraphics());
  shownVersion_ = ~uint64_t(0);
}

void WebHost::OnRetrace() {
  if (board_->vga.ScreenVersion() != shownVersion_) Present();
}

bool WebHost::ShowsCurrentScreen() {
  return !board_->vga.IsGraphics() || board_->vga.ScreenVersion() == shownVersion_;
}

void WebHost::Present() {
  const Vga& vga = board_->vga;
  if (!vga.IsGraphics()) return;
  shownVersion_ = vga.ScreenVersion();
  // ImageData's byte order: red, green, blue, alpha.
  vga.RenderPixels(pixels_, Vga::PixelLayout{0, 8, 16, 0xFF000000u});
  if (pixels_.size() == size_t(vga.Width()) * vga.Height()) web_show_frame(pixels_.data(), vga.Width(), vga.Height());
}

void WebHost::TextOutput(std::string_view text, uint8_t attribute) {
  (void)attribute;
  web_text(StreamUtf8(text).c_str());
}

void WebHost::OnSoundCardReset() { web_audio_open(); }

void WebHost::OnSoundOutput(const uint8_t* samples, size_t count, uint32_t rate) {
  if (count && rate) web_audio_play(samples, int(count), int(rate));
}

void WebHost::Finish() { web_finished(); }

}  // namespace knuffix::platform::hosts
