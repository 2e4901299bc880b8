/*
 * Runs a board without a window, driven by a script. Attach puts the script's events on the
 * board's scheduler, and Fire carries each out when its time comes. Keys that cannot be delivered
 * yet wait in pendingKeys_, which Pump empties bit by bit. Retraces and sound blocks feed the
 * video capture, and sound also goes to a WAV file; Finish closes the recordings and flushes the
 * text.
 */
#include "platform/hosts/headless_host.h"

#include <filesystem>
#include <fstream>

#include "platform/pc/board.h"
#include "platform/hosts/recorder.h"
#include "platform/hosts/text_screen.h"

namespace knuffix::platform::hosts {

HeadlessHost::HeadlessHost(HostOptions options, std::FILE* out)
    : options_(std::move(options)), out_(out) {}

void HeadlessHost::Attach(Board& board) {
  Host::Attach(board);
  // Event times count from the moment the board was switched on. Each callback holds its own copy
  // of the event but only a pointer to this host, which must therefore still exist when it runs.
  for (const ScriptEvent& event : options_.script.events)
    board.sched.At(board.sched.SwitchedOnAt() + event.ns, [this, event] { Fire(event); });
}

void HeadlessHost::Fire(const ScriptEvent& event) {
  Board& board = *board_;
  switch (event.action) {
    case ScriptAction::Move:
      board.mouse.HostMoveTo(event.x, event.y);
      break;
    case ScriptAction::Press:
    case ScriptAction::Release:
      board.mouse.HostButton(event.button, event.action == ScriptAction::Press);
      break;
    case ScriptAction::Key:
      // A single key goes straight into the buffer, as a keyboard would put
      // it, unless typed text is still waiting before it or the buffer is
      // full: then it waits its turn.
      for (BiosKey k : event.keys) {
        if (pendingKeys_.empty() && !board.keyboard.Full()) {
          board.keyboard.Push(k.scan, k.character);
        } else {
          pendingKeys_.push_back(k);
        }
      }
      break;
    case ScriptAction::Text:
      pendingKeys_.insert(pendingKeys_.end(), event.keys.begin(), event.keys.end());
      // The first character need not wait for the next Pump if the buffer is empty.
      FeedKeys();
      break;
    case ScriptAction::Capture:
      Capture(event.name);
      break;
    case ScriptAction::Quit:
      board.RequestQuit();
      break;
  }
}

void HeadlessHost::Pump() { FeedKeys(); }

void HeadlessHost::FeedKeys() {
  // At most one key goes in per call, and only once the program has taken the one before.
  if (!board_ || pendingKeys_.empty() || board_->keyboard.HasKey()) return;
  BiosKey k = pendingKeys_.front();
  pendingKeys_.pop_front();
  board_->keyboard.Push(k.scan, k.character);
}

void HeadlessHost::Capture(const std::string& name) {
  if (options_.recorder) options_.recorder->NoteCapture(name);
  const Vga& vga = board_->vga;
  std::filesystem::path base = std::filesystem::path(options_.captureDir) / name;
  std::string error;
  // A video name only starts a recording; its pictures and sound arrive later through OnRetrace
  // and OnSoundOutput, until Finish.
  if (std::string file; VideoCapture::IsVideoName(name, file)) {
    if (!video_.Start((std::filesystem::path(options_.captureDir) / file).string(), board_->Now(), error))
      Complain(error);
    return;
  }
  if (vga.IsGraphics()) {
    std::string path = base.string() + ".png";
    if (!WritePng(path, vga.RenderRgb(), vga.Width(), vga.Height(), error)) Complain(error);
    return;
  }
  std::string path = base.string() + ".txt";
  std::FILE* file = CreateCaptureFile(path, error);
  if (!file) return Complain(error);
  std::string text = TextScreenText(ReadTextScreen(*board_));
  // The result is checked after fclose, so the file is closed even when the write fell short.
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !written) Complain("cannot write " + path);
}

void HeadlessHost::TextOutput(std::string_view text, uint8_t attribute) {
  (void)attribute;
  std::string utf8 = StreamUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), out_);
  // Flushing at line ends shows whole lines promptly without a flush for every piece; Finish
  // flushes an unfinished last line.
  if (text.find('\n') != std::string_view::npos) std::fflush(out_);
}

void HeadlessHost::OnRetrace() { video_.OnRetrace(board_->vga); }

void HeadlessHost::OnSoundOutput(const uint8_t* samples, size_t count, uint32_t rate) {
  // The video gets its sound before the checks below, so a missing folder name or a failed WAV
  // file does not silence it.
  video_.OnSound(samples, count, rate, board_->Now());
  if (options_.captureDir.empty() || wavFailed_) return;
  // The file is opened by the first block of sound, so a silent run creates no audio.wav.
  if (!wav_.IsOpen()) {
    std::string error;
    auto path = (std::filesystem::path(options_.captureDir) / "audio.wav").string();
    if (!wav_.Open(path, rate, error)) {
      // Without this mark, each further block would try to open the file and complain again.
      wavFailed_ = true;
      Complain(error);
      return;
    }
  }
  wav_.CountRate(rate, count);
  wav_.Append(samples, count);
}

void HeadlessHost::Finish() {
  wav_.Close();
  // A host that was never attached has no board to take the time from and skips the video.
  if (std::string error; board_ && !video_.Finish(board_->Now(), error)) Complain(error);
  std::fflush(out_);
}

void HeadlessHost::Complain(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", options_.programName.c_str(), what.c_str());
}

}  // namespace knuffix::platform::hosts
