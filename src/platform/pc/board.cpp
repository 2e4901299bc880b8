#include "platform/pc/board.h"

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <thread>

namespace knuffix::platform {
namespace {

// Polls with unchanged answers before the board treats the program as
// waiting. Low enough that a retrace or key wait on the real clock costs
// next to no processor time, high enough that ordinary port traffic with
// repeating values is never slowed.
constexpr uint32_t kPollsBeforeIdle = 48;
// The real clock never sleeps longer than this, so host input keeps flowing.
constexpr uint64_t kMaxSleepNs = 5 * Scheduler::kMs;
// A host that wakes on input still wakes this often: a signal that reaches
// another thread of the process (the audio thread) does not end its wait.
constexpr uint64_t kMaxWatchedSleepNs = 50 * Scheduler::kMs;
// On the real clock a waiting board wakes this long after the next event,
// so events close together (two ticks of a 1821 Hz timer) share one wake-up:
// each wake-up costs the process far more than the work it does. Shorter
// than the 1 ms vertical retrace, so a retrace is never slept through.
constexpr uint64_t kGatherNs = 600 * Scheduler::kUs;

}  // namespace

Board::Board(const MachineConfig& machine, ClockKind clock, DosSetup dosSetup, Host* host)
    : machine_(machine),
      host_(host),
      mem(machine.xmsInstalled ? machine.xmsKb * 1024 : 0),
      sched(clock, machine.switchOnNs),
      ints(mem),
      pit(sched, pic),
      dma(mem),
      vga(sched, mem, machine.mono),
      mouse(machine.mouse, vga),
      xms(ints, machine.xmsInstalled, machine.xmsVersion, machine.xmsKb),
      bios({*this, machine_, mem, ints, vga, keyboard, mouse, xms}),
      crt({*this, mem, sched, bios, host}),
      dos(machine_, mem, crt, host, std::move(dosSetup)) {
  cpu.cr0 = machine.v86 ? 1 : 0;
  mem.AttachVideo(&vga);
  ports.Map(0x20, 0x21, &pic);
  ports.Map(0xA0, 0xA1, &pic);
  ports.Map(0x40, 0x43, &pit);
  ports.Map(0x3C7, 0x3C9, &vga);
  ports.Map(0x3DA, 0x3DA, &vga);
  ports.Map(0x3BA, 0x3BA, &vga);
  ports.Map(0x00, 0x0F, &dma);
  ports.Map(0x81, 0x83, &dma);
  ports.Map(0x87, 0x87, &dma);
  if (machine.soundCard) {
    soundBlaster = std::make_unique<SoundBlaster>(sched, pic, dma, *machine.soundCard, machine.mixer);
    soundBlaster->MapPorts(ports);
    soundBlaster->onOutput = [this](const uint8_t* samples, size_t count, uint32_t rate) {
      if (host_) host_->OnSoundOutput(samples, count, rate);
    };
    soundBlaster->onReset = [this] {
      if (host_) host_->OnSoundCardReset();
    };
    // A configured DOS machine names its card; a BLASTER of the host's own
    // environment, even an empty one, is left as it is.
    if (!dos.GetEnv("BLASTER")) {
      const SoundCardConfig& sb = *machine.soundCard;
      char text[32];
      std::snprintf(text, sizeof text, "A%X I%u D%u T3", unsigned(sb.port), unsigned(sb.irq),
                    unsigned(sb.dma));
      dos.SetEnv("BLASTER", text);
    }
  }
  bios.Install();
  vga.onRetrace = [this] {
    if (host_) host_->OnRetrace();
  };
  vga.onModeChange = [this] {
    mouse.OnModeChange();
    if (host_) host_->OnModeChange();
  };
  mouse.onProgramMove = [this] {
    if (host_) host_->OnPointerSet();
  };
  if (host_) host_->Attach(*this);
}

Board::~Board() {
  vga.onRetrace = nullptr;
  vga.onModeChange = nullptr;
  mouse.onProgramMove = nullptr;
  if (soundBlaster) {
    soundBlaster->onOutput = nullptr;
    soundBlaster->onReset = nullptr;
  }
}

uint8_t Board::In8(uint16_t port) {
  Service(kPortCostNs);
  uint8_t v = ports.In(port);
  if (ports.IsStatusPort(port)) NotePoll(port, v);
  return v;
}

void Board::Out8(uint16_t port, uint8_t value) {
  sched.Advance(kPortCostNs);
  ports.Out(port, value);
}

uint16_t Board::In16(uint16_t port) {
  uint8_t lo = In8(port);
  return uint16_t(lo | (In8(uint16_t(port + 1)) << 8));
}

void Board::Out16(uint16_t port, uint16_t value) {
  Out8(port, uint8_t(value));
  Out8(uint16_t(port + 1), uint8_t(value >> 8));
}

void Board::Int(uint8_t vector, Regs& regs) {
  Service(kCallCostNs);
  ints.Call(ints.GetVector(vector), regs);
}

void Board::CallFar(FarPtr entry, Regs& regs) {
  Service(kCallCostNs);
  ints.Call(entry, regs);
}

void Board::Sti() {
  cpu.interruptFlag = true;
  DeliverInterrupts();
}

void Board::RunEvents() {
  // One event at a time, each followed by the interrupts it raised, so two
  // timer ticks due together are two interrupts, not one. Inside a
  // handler, events that may wait stay queued until it returns: after a
  // long sleep a service point of the tick handler would otherwise raise
  // all the late ticks at once while the first is in service, and the
  // controller keeps only one request per line.
  while (sched.RunOneDue(handlersRunning_ > 0)) DeliverInterrupts();
}

void Board::DeliverInterrupts() {
  while (cpu.interruptFlag) {
    auto vector = pic.Acknowledge();
    if (!vector) return;
    cpu.interruptFlag = false;  // the processor clears IF on entry; IRET restores it
    ++handlersRunning_;
    Regs regs;
    try {
      ints.Call(ints.GetVector(*vector), regs);
    } catch (...) {
      --handlersRunning_;
      cpu.interruptFlag = true;
      throw;
    }
    --handlersRunning_;
    cpu.interruptFlag = true;
  }
}

void Board::CheckLimits() {
  if (int code = signalExit_.exchange(0); code != 0) {
    if (code != 128 + SIGINT || !interruptRequestsQuit_) Halt(code);
    RequestQuit();
  }
  if (limitNs_ != 0 && sched.Now() > limitNs_) {
    std::fprintf(stderr, "headless run ended after its limit of %llu virtual seconds\n",
                 static_cast<unsigned long long>(limitNs_ / 1'000'000'000ull));
    limitNs_ = 0;
    Halt(124);
  }
}

void Board::Service(uint64_t costNs) {
  sched.Advance(costNs);
  CheckLimits();
  RunEvents();
  DeliverInterrupts();
}

void Board::TakeInput() {
  if (host_) host_->Pump();
  Service(kCallCostNs);
}

void Board::NotePoll(uint32_t source, uint32_t value) {
  auto [last, first] = lastPolled_.try_emplace(source, value);
  if (first || last->second != value) {
    last->second = value;
    pollRepeats_ = 0;
    return;
  }
  if (++pollRepeats_ >= kPollsBeforeIdle) Idle();
}

void Board::Idle() {
  BeginWait();
  if (sched.Kind() == ClockKind::Real) SleepUntil(RealWakeTime(sched.NextDue()));
  MoveToNextEvent();
  EndWait();
}

void Board::IdleUntil(uint64_t wakeNs) {
  // The board's time moves as in Idle(), so that a program does the same
  // however it waits; only the sleep on the wall clock knows the moment.
  BeginWait();
  // Events that came due during the last sleep run first, one a wait,
  // without sleeping again.
  const std::optional<uint64_t> next = sched.NextDue();
  const bool behind = next && *next <= sched.WallNow();
  if (sched.Kind() == ClockKind::Real && !behind)
    SleepUntil(std::min(wakeNs, RealWakeTime(NextOnTimeWake())));
  MoveToNextEvent();
  EndWait();
}

void Board::IdleForKey() {
  if (bios.ProgramHearsTimerTicks(pic.TimerVector())) {
    Idle();
  } else {
    IdleForInput();
  }
}

std::optional<uint64_t> Board::NextOnTimeWake() {
  // A retrace start runs on time so that the host presents the screen
  // there. When the host shows the screen as it stands, the start runs
  // late instead, in order with the ticks, each at its own time on the
  // board's clock: a program that waits for a moment polls no status
  // register (a poller waits with Idle()), and the bit follows the clock.
  const bool nothingToPresent = !host_ || host_->ShowsCurrentScreen();
  return sched.NextOnTimeDue(nothingToPresent ? vga.RetraceStartEvent() : 0);
}

void Board::MoveToNextEvent() {
  // A board woken before its next event (by input, or by the bound of a
  // host that cannot watch its input) that already stands at or ahead of
  // the wall clock stays where it is: it never runs more than one event
  // ahead of the wall clock, however often it is woken. A host in a hurry
  // lets it go on.
  if (sched.Kind() == ClockKind::Real && sched.Now() >= sched.WallNow() && !(host_ && host_->Hurries())) return;
  sched.WaitForNext(1'000'000'000ull);
}

void Board::BeginWait() {
  pollRepeats_ = 0;
  mouse.OnProgramWait();
  CheckLimits();
  // A script's host hands on its input before the board's time moves.
  if (host_ && sched.Kind() == ClockKind::Virtual) host_->Pump();
}

void Board::EndWait() {
  CheckLimits();
  // A real-time host hands on what the user did at the moment the wait
  // ends, before the events of that moment: a script that names that
  // moment gives the program the same input at the same point.
  if (host_ && sched.Kind() == ClockKind::Real && handlersRunning_ == 0) PumpRealTimeHost();
  RunEvents();
  DeliverInterrupts();
}

void Board::PumpRealTimeHost() {
  // A board catching up with the wall clock waits often without sleeping;
  // the host need not look for input more often than this.
  constexpr uint64_t kPumpIntervalNs = Scheduler::kMs;
  const uint64_t wall = sched.WallNow();
  if (!sleptSincePump_ && wall - lastPumpWall_ < kPumpIntervalNs) return;
  sleptSincePump_ = false;
  lastPumpWall_ = wall;
  host_->Pump();
}

uint64_t Board::RealWakeTime(std::optional<uint64_t> due) const {
  uint64_t now = sched.WallNow();
  // A board without a host has no input to look for.
  const bool watched = !host_ || host_->WatchesInput();
  uint64_t wakeAt = now + (watched ? kMaxWatchedSleepNs : kMaxSleepNs);
  if (due) wakeAt = std::min(wakeAt, *due <= now ? now : *due + kGatherNs);
  return wakeAt;
}

void Board::SleepUntil(uint64_t wakeAt) {
  uint64_t now = sched.WallNow();
  if (wakeAt <= now) return;
  sleptSincePump_ = true;
  if (host_) {
    host_->WaitForInput(wakeAt - now);
    // Woken early by the user: what arrived reaches the program now, not
    // at the next wait.
    if (sched.Now() < wakeAt) host_->Pump();
  } else {
    std::this_thread::sleep_for(std::chrono::nanoseconds(wakeAt - now));
  }
}

}  // namespace knuffix::platform
