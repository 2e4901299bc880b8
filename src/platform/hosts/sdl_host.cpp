#ifdef KNUFFIX_HAVE_SDL
#include "platform/hosts/sdl_host.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/pc/board.h"
#include "platform/dos/cp437.h"
#include "platform/hosts/screen_fit.h"
#include "platform/hosts/screenshot.h"
#include "platform/hosts/window_icon.h"
#include "platform/hosts/window_input.h"

namespace knuffix::platform::hosts {
namespace {

// The device runs at one rate; the card's rates are converted to it.
constexpr uint32_t kDeviceRate = 44100;
// What waits in the audio queue when a block arrives is kept near the
// target: a few frames of a block are dropped or repeated when the board's
// clock and the device's drift apart, and a queue beyond the bound (after
// a hiccup) takes no new bytes. The card itself adds up to a block (45 ms)
// between PlaySample and the host, so the queue must stay short for the
// sound to follow the picture within 60 ms: at worst 45 ms in the card, 8
// in the queue, 6 in the device buffer of 256 frames (each buffer wakes
// the audio thread: 172 a second at this size). The queue must hold a
// whole device buffer when the device asks for one, or the device plays
// silence: with a larger buffer (KNUFFIX_AUDIO_FRAMES) the target grows
// with it.
constexpr uint32_t kQueueSlackMs = 2;
uint32_t TargetQueueMs(uint16_t deviceFrames) {
  switch (deviceFrames) {
    case 512: return 14;   // 11.6 ms and the slack
    case 1024: return 26;  // 23.2 ms and the slack
    default: return 6;     // 128 and 256 frames
  }
}
uint32_t MaxQueueMs(uint16_t deviceFrames) { return TargetQueueMs(deviceFrames) + 34; }
// SDL's event queue is read at most this often (125 times a second, more
// often than the 70 frames): each read costs a waiting board more than all
// else it does, and the board idles far more often.
constexpr uint64_t kPollIntervalNs = 8 * Scheduler::kMs;

// While SDL looks for a sound device, and while it lets one go, stderr
// leads nowhere: the audio libraries beneath it print complaints of their
// own there for every device they try. The host says in one line what came
// of it.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// The window's pixels are written straight when they are 4 bytes with 8
// bits a channel, as X11 and the GPU framebuffers give them.
bool IsDirectFormat(Uint32 format) {
  switch (format) {
    case SDL_PIXELFORMAT_RGB888:
    case SDL_PIXELFORMAT_BGR888:
    case SDL_PIXELFORMAT_ARGB8888:
    case SDL_PIXELFORMAT_ABGR8888:
    case SDL_PIXELFORMAT_RGBA8888:
    case SDL_PIXELFORMAT_BGRA8888:
      return true;
    default:
      return false;
  }
}

Vga::PixelLayout LayoutOf(const SDL_PixelFormat& f) {
  Vga::PixelLayout layout;
  layout.redShift = f.Rshift;
  layout.greenShift = f.Gshift;
  layout.blueShift = f.Bshift;
  layout.opaque = f.Amask;
  return layout;
}

}  // namespace

SdlHost::SdlHost(HostOptions options) : TerminalHost(std::move(options)) {
  // The program's own SIGINT and SIGTERM handlers end it through its exit chain.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

bool SdlHost::Start(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  auto shown = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(name) + (v ? "=\"" + std::string(v) + "\"" : " nicht gesetzt");
  };
  why = "keine Anzeige für das Fenster (" + shown("DISPLAY") + ", " + shown("WAYLAND_DISPLAY") + "; " +
        SDL_GetError() + "); KNUFFIX_HOST=terminal führt die Textmodus-Programme im Terminal aus";
  return false;
}

void SdlHost::OnSoundCardReset() {
  OpenAudio();  // once; a device that failed to open is not tried again
}

SdlHost::~SdlHost() {
  CloseAudio();
  CloseWindow();
}

void SdlHost::CloseWindow() {
  if (window_) {
    WindowState state = windowed_;
    state.fullScreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SaveWindowState(statePath_, state);
  }
  gpu_.reset();
  if (staging_) SDL_FreeSurface(staging_);
  if (window_) DestroyWindow(window_);
  staging_ = nullptr;
  window_ = nullptr;
  inputFd_ = -1;
  shownSurface_ = nullptr;
  modeW_ = modeH_ = 0;
  windowShown_ = false;
}

void SdlHost::Complain(const char* what, bool& once) {
  if (once) return;
  once = true;
  std::fprintf(stderr, "%s: %s (%s); carrying on without\n", Options().programName.c_str(), what,
               SDL_GetError());
}

bool SdlHost::OpenWindow() {
  if (window_) return true;
  if (videoFailed_) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Complain("cannot open a window for the graphics", videoFailed_);
    return false;
  }
  // Unless the GPU scales the picture, the host scales it itself into the
  // window's pixels, which go to the display directly: no OpenGL library,
  // context or shader compiler in the process (tens of MB, and a software
  // GL's threads where there is no GPU).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The window as the player left it, kept on the desktop's usable area;
  // else the largest whole multiple of 320 x 240 that fits there.
  statePath_ = WindowStatePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  const std::optional<WindowState> saved = LoadWindowState(statePath_);
  SDL_Rect usable{0, 0, 1024, 768};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  auto [w, h] = FirstWindowSize(usable.w, usable.h);
  if (saved) {
    w = std::min(saved->width, std::max(usable.w, 320));
    h = std::min(saved->height, std::max(usable.h, 240));
    x = std::clamp(saved->x, usable.x, std::max(usable.x, usable.x + usable.w - w));
    y = std::clamp(saved->y, usable.y, std::max(usable.y, usable.y + usable.h - h));
  }
  window_ = SDL_CreateWindow(Options().windowTitle.c_str(), x, y, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (!window_) {
    Complain("cannot open a window for the graphics", videoFailed_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  ChooseScaler();
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
  if (Options().startFullScreen || (saved && saved->fullScreen))
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(SDL_DISABLE);  // the programs draw their own pointer
  SDL_StartTextInput();
  inputFd_ = WindowInputDescriptor(window_);
  NoteLostWindows();
  SetWindowIcon(window_);
  return true;
}

void SdlHost::ChooseScaler() {
  const Renderer renderer = Options().renderer;
  if (renderer == Renderer::Software) return;
  if (renderer == Renderer::Automatic && !DisplayOffersHardwareGl(window_)) return;
  gpu_ = GpuPresenter::Create(window_);
  if (!gpu_ && renderer == Renderer::Accelerated) Complain("cannot scale the picture on the GPU", gpuFailed_);
  // A GL that turns out to draw on the processor costs more than the
  // host's own scaling; only a player who asked for it keeps it.
  if (gpu_ && renderer == Renderer::Automatic && gpu_->IsSoftware()) gpu_.reset();
}

void SdlHost::FitWindowToMode() {
  const Vga& vga = board_->vga;
  if (modeW_ == vga.Width() && modeH_ == vga.Height()) return;
  // The window keeps the size the player gave it: the picture fills it.
  modeW_ = vga.Width();
  modeH_ = vga.Height();
}

void SdlHost::OnModeChange() {
  TerminalHost::OnModeChange();
  if (!board_) return;
  if (!board_->vga.IsGraphics()) {
    if (window_ && windowShown_) SDL_HideWindow(window_);
    windowShown_ = false;
    return;
  }
  if (!OpenWindow()) return;
  FitWindowToMode();
  if (!windowShown_) {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    windowShown_ = true;
  }
  Present(true);
}

void SdlHost::OnRetrace() {
  TerminalHost::OnRetrace();
  Present(false);
}

bool SdlHost::ShowsCurrentScreen() {
  if (!TerminalHost::ShowsCurrentScreen()) return false;
  if (!windowShown_ || !modeW_ || !board_->vga.IsGraphics()) return true;  // the window shows no screen
  const Vga& vga = board_->vga;
  if (vga.ScreenVersion() == shownVersion_) return true;
  // A program that draws the same picture again moves the version; the
  // window still shows the screen when the bytes and the palette are those
  // it presented, on the target it presented them to.
  if (!gpu_ && !shownSurface_) return false;
  const std::span<const uint8_t> screen = vga.ScanOut();
  if (vga.Dac() != shownDac_ || !std::equal(screen.begin(), screen.end(), shownBytes_.begin(), shownBytes_.end()))
    return false;
  shownVersion_ = vga.ScreenVersion();
  return true;
}

void SdlHost::Present(bool always) {
  if (!windowShown_ || !modeW_ || !board_->vga.IsGraphics()) return;
  // A waiting program changes nothing: then there is nothing to convert.
  const uint64_t version = board_->vga.ScreenVersion();
  if (!always && version == shownVersion_) return;
  shownVersion_ = version;
  if (gpu_) return PresentOnGpu(always);
  // Valid until the window's size changes; then SDL makes a new one.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  ScreenArea area = FitScreen(surface->w, surface->h, modeW_, modeH_, Options().scale);
  if (area.w <= 0 || area.h <= 0) return;
  const bool direct = IsDirectFormat(surface->format->format);
  const bool whole = always || surface != shownSurface_ || area != shownArea_;
  if (whole && !PrepareTarget(*surface, area, direct)) return;
  if (!ChooseRowsToRedraw(whole)) return;
  const Vga& vga = board_->vga;
  std::vector<uint32_t>& pixels = renderedPixels_;
  for (auto [first, last] : bands_) vga.RenderPixels(pixels, layout_, first, last);
  if (pixels.size() != size_t(modeW_) * modeH_) return;
  // The window's own pixels, or a staging surface of the host's format
  // that SDL converts from.
  SDL_Surface* target = direct ? surface : staging_;
  const ScreenArea at = direct ? area : ScreenArea{0, 0, area.w, area.h};
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
  uint8_t* origin = static_cast<uint8_t*>(target->pixels) + size_t(at.y) * size_t(target->pitch) +
                    size_t(at.x) * 4;
  rects_.clear();
  for (auto [first, last] : bands_) {
    ScreenScaler::RowSpan rows = scaler_.Scale(pixels.data(), modeW_, modeH_, origin,
                                               target->pitch, area.w, area.h, first, last);
    if (rows.end > rows.first)
      rects_.push_back({area.x, area.y + rows.first, area.w, rows.end - rows.first});
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (!direct) {
    for (const SDL_Rect& rect : rects_) {
      SDL_Rect from{0, rect.y - area.y, rect.w, rect.h};
      SDL_Rect to = rect;
      SDL_BlitSurface(staging_, &from, surface, &to);
    }
  }
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (!rects_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), int(rects_.size()));
  }
  RememberShown();
}

void SdlHost::PresentOnGpu(bool whole) {
  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(SDL_GetRenderer(window_), &outW, &outH) != 0) return;
  ScreenArea area = FitScreen(outW, outH, modeW_, modeH_, Options().scale);
  if (area.w <= 0 || area.h <= 0) return;
  whole = whole || area != shownArea_;
  if (!ChooseRowsToRedraw(whole)) return;
  const Vga& vga = board_->vga;
  for (auto [first, last] : bands_) vga.RenderPixels(renderedPixels_, GpuPresenter::Layout(), first, last);
  if (renderedPixels_.size() != size_t(modeW_) * modeH_) return;
  // Sharp to the whole number at or above the area's size, smooth from there.
  const int factorX = (area.w + modeW_ - 1) / modeW_, factorY = (area.h + modeH_ - 1) / modeH_;
  if (!gpu_->Present(renderedPixels_.data(), modeW_, modeH_, bands_, area, factorX, factorY, whole)) return;
  shownArea_ = area;
  shownSurface_ = nullptr;
  RememberShown();
}

void SdlHost::RememberShown() {
  const std::span<const uint8_t> shown = board_->vga.ScanOut();
  shownBytes_.assign(shown.begin(), shown.end());
  shownDac_ = board_->vga.Dac();
}

bool SdlHost::ChooseRowsToRedraw(bool all) {
  // What changed is found in video memory, a quarter of the pixels' bytes;
  // a new palette changes every row.
  const Vga& vga = board_->vga;
  const std::span<const uint8_t> shown = vga.ScanOut();
  if (all || vga.Dac() != shownDac_ || shownBytes_.size() != shown.size()) {
    bands_.assign(1, {0, modeH_ - 1});
    return true;
  }
  ChangedRowBands(shown, shownBytes_, shown.size() / size_t(modeH_), modeH_, bands_);
  return !bands_.empty();
}

bool SdlHost::PrepareTarget(SDL_Surface& surface, const ScreenArea& area, bool direct) {
  shownSurface_ = nullptr;
  if (SDL_FillRect(&surface, nullptr, SDL_MapRGB(surface.format, 0, 0, 0)) != 0) return false;
  if (direct) {
    layout_ = LayoutOf(*surface.format);
  } else {
    if (!staging_ || staging_->w != area.w || staging_->h != area.h) {
      if (staging_) SDL_FreeSurface(staging_);
      staging_ = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_RGB888);
      if (!staging_) return false;
    }
    layout_ = LayoutOf(*staging_->format);
  }
  shownSurface_ = &surface;
  shownArea_ = area;
  return true;
}

void SdlHost::Pump() {
  TerminalHost::Pump();
  if (!window_ || !board_) return;
  uint64_t now = board_->Now();
  if (now - lastPollNs_ < kPollIntervalNs && lastPollNs_ != 0) return;
  lastPollNs_ = now;
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  // A window destroyed from outside is closed: the program ends as it does
  // on a close, and nothing more is drawn into the window.
  if (TakeLostWindow()) {
    board_->RequestQuit();
    windowShown_ = false;
  }
}

void SdlHost::WaitForInput(uint64_t ns) {
  if (inputFd_ < 0) return TerminalHost::WaitForInput(ns);
  // The window's display connection, and stdin where the terminal's keys
  // come in as well.
  pollfd watched[2] = {{inputFd_, POLLIN, 0}, {KeyInput(), POLLIN, 0}};
  const timespec wait{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
  if (ppoll(watched, watched[1].fd < 0 ? 1 : 2, &wait, nullptr) <= 0) return;
  if (watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
    inputFd_ = -1;  // a connection that always answers would never let the board sleep
    return;
  }
  lastPollNs_ = 0;  // the next pump reads what arrived, without waiting its turn
}

void SdlHost::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      board_->RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) board_->RequestQuit();
      if ((e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) &&
          !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP)) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
      }
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        Present(true);
      break;
    case SDL_MOUSEMOTION:
      MoveMouse(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = e.button.button == SDL_BUTTON_LEFT    ? 0
                   : e.button.button == SDL_BUTTON_RIGHT ? 1
                   : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                          : -1;
      MoveMouse(e.button.x, e.button.y);
      if (button >= 0) board_->mouse.HostButton(button, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_KEYDOWN:
      HandleKeyDown(e.key);
      break;
    case SDL_TEXTINPUT: {
      std::string_view text(e.text.text);
      for (size_t pos = 0; pos < text.size();) {
        size_t before = pos;
        if (auto c = NextCp437(text, pos)) {
          PushKey(KeyForCharacter(*c));
        } else if (pos == before) {
          ++pos;  // not a character of the code page: no key
        }
      }
      break;
    }
    default:
      break;
  }
}

void SdlHost::HandleKeyDown(const SDL_KeyboardEvent& key) {
  SDL_Keycode sym = key.keysym.sym;
  Uint16 mod = key.keysym.mod;
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
    if (key.repeat) return;
    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    Present(true);
    return;
  }
  if (sym == SDLK_F12 || sym == SDLK_PRINTSCREEN) {  // the player's, not the program's
    if (!key.repeat) TakePlayerScreenshot(*board_, Options());
    return;
  }
  switch (sym) {
    case SDLK_ESCAPE: PushKey(KeyForCharacter(27)); return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: PushKey(KeyForCharacter(13)); return;
    case SDLK_BACKSPACE: PushKey(KeyForCharacter(8)); return;
    case SDLK_TAB: PushKey(KeyForCharacter(9)); return;
    case SDLK_UP: PushKey({scan::kUp, 0}); return;
    case SDLK_DOWN: PushKey({scan::kDown, 0}); return;
    case SDLK_LEFT: PushKey({scan::kLeft, 0}); return;
    case SDLK_RIGHT: PushKey({scan::kRight, 0}); return;
    case SDLK_HOME: PushKey({scan::kHome, 0}); return;
    case SDLK_END: PushKey({scan::kEnd, 0}); return;
    case SDLK_PAGEUP: PushKey({scan::kPgUp, 0}); return;
    case SDLK_PAGEDOWN: PushKey({scan::kPgDn, 0}); return;
    case SDLK_INSERT: PushKey({scan::kInsert, 0}); return;
    case SDLK_DELETE: PushKey({scan::kDelete, 0}); return;
    default: break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    PushKey({uint8_t(scan::kF1 + (sym - SDLK_F1)), 0});
    return;
  }
  // Letters with Ctrl give control characters, with Alt no character;
  // plain characters arrive as text input.
  if (sym >= SDLK_a && sym <= SDLK_z) {
    BiosKey letter = KeyForCharacter(uint8_t(sym));
    if (mod & KMOD_CTRL) {
      PushKey({letter.scan, uint8_t(sym - SDLK_a + 1)});
    } else if (mod & KMOD_ALT) {
      PushKey({letter.scan, 0});
    }
  }
}

void SdlHost::OnPointerSet() {
  if (!windowShown_ || !modeW_ || !modeH_ || SDL_GetMouseFocus() != window_) return;
  int winW = 0, winH = 0;
  SDL_GetWindowSize(window_, &winW, &winH);
  ScreenArea r = FitScreen(winW, winH, modeW_, modeH_, Options().scale);
  if (r.w <= 0 || r.h <= 0) return;
  // The first screen pixel that maps onto the driver's position, and the
  // window point at its middle, which maps back onto that pixel.
  const MouseDriver& m = board_->mouse;
  const int rangeW = m.MaxX() - m.MinX() + 1, rangeH = m.MaxY() - m.MinY() + 1;
  const int sx = std::clamp(((m.X() - m.MinX()) * modeW_ + rangeW - 1) / rangeW, 0, modeW_ - 1);
  const int sy = std::clamp(((m.Y() - m.MinY()) * modeH_ + rangeH - 1) / rangeH, 0, modeH_ - 1);
  const int wx = r.x + (2 * sx + 1) * r.w / (2 * modeW_), wy = r.y + (2 * sy + 1) * r.h / (2 * modeH_);
  SDL_WarpMouseInWindow(window_, wx, wy);
  warpedTo_ = std::pair{wx, wy};
}

void SdlHost::MoveMouse(int windowX, int windowY) {
  if (warpedTo_ == std::pair{windowX, windowY}) return;  // still where the program put it
  warpedTo_.reset();
  if (!modeW_ || !modeH_) return;
  int winW = 0, winH = 0;
  SDL_GetWindowSize(window_, &winW, &winH);
  ScreenArea r = FitScreen(winW, winH, modeW_, modeH_, Options().scale);
  if (r.w <= 0 || r.h <= 0) return;
  int sx = std::clamp((windowX - r.x) * modeW_ / r.w, 0, modeW_ - 1);
  int sy = std::clamp((windowY - r.y) * modeH_ / r.h, 0, modeH_ - 1);
  // Screen pixels to the driver's range (the same numbers when the range is the screen).
  const MouseDriver& m = board_->mouse;
  int x = m.MinX() + sx * (m.MaxX() - m.MinX() + 1) / modeW_;
  int y = m.MinY() + sy * (m.MaxY() - m.MinY() + 1) / modeH_;
  board_->mouse.HostMoveTo(x, y);
}

bool SdlHost::OpenAudio() {
  if (audio_) return true;
  if (audioFailed_) return false;
  bool ready = false;
  {
    QuietStderr quiet;
    ready = SDL_WasInit(SDL_INIT_AUDIO) || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_AudioSpec want{};
    want.freq = int(kDeviceRate);
    want.format = AUDIO_U8;
    want.channels = 1;
    want.samples = Options().audioFrames;
    if (ready) audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);  // SDL converts to the device
  }
  if (!audio_) {
    Complain("cannot play sound", audioFailed_);
    return false;
  }
  std::vector<uint8_t> silence(kDeviceRate * TargetQueueMs(Options().audioFrames) / 1000, 0x80);
  SDL_QueueAudio(audio_, silence.data(), Uint32(silence.size()));
  audioCounts_ = {};
  audioCounts_.queuedTotalFrames = silence.size();
  outputStage_.emplace(kDeviceRate);
  SDL_PauseAudioDevice(audio_, 0);
  return true;
}

void SdlHost::CloseAudio() {
  if (audio_) {
    // The output fades to the middle and plays out before the device goes.
    if (outputStage_) {
      const std::vector<uint8_t> tail = outputStage_->FadeOut();
      SDL_QueueAudio(audio_, tail.data(), Uint32(tail.size()));
      for (int waited = 0; SDL_GetQueuedAudioSize(audio_) > 0 && waited < int(MaxQueueMs(Options().audioFrames)) + 20; ++waited) SDL_Delay(1);
    }
    QuietStderr quiet;
    SDL_CloseAudioDevice(audio_);
  }
  audio_ = 0;
  outputStage_.reset();
}

void SdlHost::OnSoundOutput(const uint8_t* samples, size_t count, uint32_t rate) {
  // Called from the card's block events: nothing slow may happen here.
  if (count == 0 || rate == 0 || !audio_) return;
  // Converted here, not by an SDL audio stream: that one hands its output
  // on in larger pieces, so every so often a block gave nothing and the
  // queue ran dry for a whole block.
  toDeviceRate_.Convert(samples, count, rate, kDeviceRate, resampled_);
  if (resampled_.empty()) return;
  if (outputStage_) outputStage_->Process(resampled_);
  constexpr size_t kBytesPerMs = kDeviceRate / 1000;
  size_t queued = SDL_GetQueuedAudioSize(audio_);
  size_t n = resampled_.size();
  audioCounts_.deliveredFrames += n;
  const uint16_t frames = Options().audioFrames;
  if (queued >= MaxQueueMs(frames) * kBytesPerMs) {
    ++audioCounts_.blocksRefused;
    return;
  }
  // Outside the slack, up to one frame in 64 is dropped or repeated, in
  // proportion to how far the queue is off: enough for any two clocks.
  long error = long(queued) - long(TargetQueueMs(frames) * kBytesPerMs);
  long slack = long(kQueueSlackMs * kBytesPerMs);
  if (error > slack || error < -slack) {
    long limit = long(n / 64) + 1;
    long adjust = std::clamp(error / 16, -limit, limit);
    if (adjust > 0) {
      size_t dropped = size_t(std::min(adjust, long(n) - 1));
      n -= dropped;
      audioCounts_.droppedFrames += dropped;
    } else {
      uint8_t last = resampled_[n - 1];
      resampled_.resize(n);
      resampled_.resize(n + size_t(-adjust), last);
      n = resampled_.size();
      audioCounts_.repeatedFrames += size_t(-adjust);
    }
  }
  if (SDL_QueueAudio(audio_, resampled_.data(), Uint32(n)) == 0) audioCounts_.queuedTotalFrames += n;
}

SdlHost::AudioState SdlHost::Audio() const {
  AudioState state = audioCounts_;
  state.open = audio_ != 0;
  state.deviceRate = kDeviceRate;
  state.deviceBufferFrames = Options().audioFrames;
  state.queuedFrames = audio_ ? SDL_GetQueuedAudioSize(audio_) : 0;  // one byte a frame
  return state;
}

void SdlHost::Finish() {
  CloseAudio();
  CloseWindow();
  if (SDL_WasInit(0)) SDL_Quit();
  TerminalHost::Finish();
}

}  // namespace knuffix::platform::hosts
#endif  // KNUFFIX_HAVE_SDL
