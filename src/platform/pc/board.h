// The virtual PC board: memory, ports, interrupts, the clock and its event
// queue, the devices and the BIOS, driver and DOS services, all on the
// program's own thread. Events and hardware interrupts are delivered at
// service points: Idle(), port reads, BIOS and driver calls, keyboard and
// mouse polls. The services hold the parts they work on and reach the
// waits and the processor through ServicePoints, which the board answers.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/bios/bios.h"
#include "platform/dos/crt.h"
#include "platform/devices/dma.h"
#include "platform/dos/dos.h"
#include "platform/board/host.h"
#include "platform/board/interrupts.h"
#include "platform/bios/keyboard.h"
#include "platform/board/machine.h"
#include "platform/board/memory.h"
#include "platform/bios/mouse.h"
#include "platform/devices/pic.h"
#include "platform/devices/pit.h"
#include "platform/board/ports.h"
#include "platform/board/scheduler.h"
#include "platform/board/service_points.h"
#include "platform/devices/sound_blaster.h"
#include "platform/board/types.h"
#include "platform/devices/vga.h"
#include "platform/bios/xms.h"

namespace knuffix::platform {

// The processor state the programs look at or change.
struct Cpu {
  bool interruptFlag = true;
  uint32_t cr0 = 0;           // bit 0: protection enable
  bool flatLimits = false;    // segment limits of 4 GB loaded (flat real mode)
};

class Board final : public ServicePoints {
 public:
  // Virtual-time cost of one service call, as on the real bus.
  static constexpr uint64_t kPortCostNs = 1'000;
  static constexpr uint64_t kCallCostNs = 5'000;

  // A board without a host prints nothing and takes no input (unit tests).
  Board(const MachineConfig& machine, ClockKind clock, DosSetup dos = {}, Host* host = nullptr);
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  const MachineConfig& Machine() const { return machine_; }
  Host* GetHost() const { return host_; }

  // --- The processor's view --------------------------------------------
  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;
  uint16_t In16(uint16_t port);
  void Out16(uint16_t port, uint16_t value);
  void Int(uint8_t vector, Regs& regs) override;  // software interrupt
  void CallFar(FarPtr entry, Regs& regs);   // far call into driver code
  void Cli() { cpu.interruptFlag = false; }
  void Sti();

  // --- Time -------------------------------------------------------------
  uint64_t Now() const { return sched.Now(); }
  // Moves the board's clock to the next event and delivers it (on the
  // real clock after sleeping until the wall clock reaches it). Every busy
  // wait calls this.
  void Idle() override;
  // Idle() for a program that knows that what it waits for cannot happen
  // before `wakeNs` (the tick count it waits for, the end of a delay). The
  // board's clock moves exactly as in Idle(); on the real clock the board
  // sleeps through events that may wait (see Lateness) until then, waking
  // only for events that must run on time and for the host, and the next
  // waits catch up with the wall clock without sleeping, event by event.
  void IdleUntil(uint64_t wakeNs) override;
  // Idle() for a program that waits only for the user (a key, a click) and
  // reads no timer meanwhile: on the real clock the board sleeps through
  // the events that may wait, as IdleUntil does, until input arrives or an
  // event must run on time.
  void IdleForInput() { IdleUntil(UINT64_MAX); }
  // Idle() for a service that waits for a key (the BIOS's key read, the
  // text layer's ReadKey): no code of the program runs meanwhile but its
  // interrupt handlers. When none of them hears the timer, a tick only
  // counts the time of day, which is right whenever it is read (the ticks
  // run in order, each at its own time on the board's clock), so the wait
  // is IdleForInput(); otherwise it is Idle().
  void IdleForKey() override;
  // A service point that costs `costNs` of virtual time.
  void Service(uint64_t costNs);
  // A service point for long work that never waits (a copy, between two
  // of its pieces): the host hands over what the user did, so a window
  // close or Ctrl+C made meanwhile stands as a quit request afterwards.
  void TakeInput();
  // A poll of some state (a port, the keyboard buffer, the mouse): when
  // polls keep getting the answers they got before, also from several
  // sources in turn (a loop on the keyboard and the mouse), with no Idle()
  // between, the program is waiting, and the board idles until the next
  // event instead of spinning.
  void NotePoll(uint32_t source, uint32_t value) override;
  // Ends a headless run after this much virtual time (exit code 124).
  void SetLimit(uint64_t ns) { limitNs_ = sched.SwitchedOnAt() + ns; }

  // --- Program end -------------------------------------------------------
  [[noreturn]] void Halt(int code) { dos.Halt(code); }
  // A window close (or a scripted quit): programs honour it like their own
  // quit. From then on the board's blocking services never wait: the key
  // read of INT 16h 00h/10h and the text layer's ReadKey answer Esc (the
  // keyboard buffer is left alone), ReadLn answers an empty line, Delay
  // returns at once. The request stays set; each program tests it in its
  // own waits and decides in one place what a quit means.
  void RequestQuit() {
    if (inputListener_) inputListener_->OnQuitRequest();
    quitRequested_ = true;
  }
  // Tells `listener` of everything the drivers receive from the host, and
  // of quit requests (a recording); null to stop.
  void SetInputListener(InputListener* listener) {
    inputListener_ = listener;
    mouse.SetListener(listener);
    keyboard.SetListener(listener);
  }
  bool QuitRequested() const override { return quitRequested_; }
  // For a program that asks before it ends (the editor): takes the request
  // back, so the keyboard answers with real keys again; true when there was one.
  bool TakeQuitRequest() { return std::exchange(quitRequested_, false); }
  // From a signal handler: end the program at the next service point.
  void RequestSignalExit(int code) { signalExit_.store(code); }
  // A program with its own way out (the installer) takes SIGINT as a quit
  // request instead; SIGTERM still ends it at once.
  void SetInterruptRequestsQuit(bool on) { interruptRequestsQuit_ = on; }

  // Declared first: the devices below are built from it.
 private:
  MachineConfig machine_;
  Host* host_;

 public:
  Memory mem;
  Scheduler sched;
  Ports ports;
  Cpu cpu;
  Interrupts ints;
  Pic pic;
  Pit pit;
  Dma dma;
  std::unique_ptr<SoundBlaster> soundBlaster;  // when the machine has a card
  Vga vga;
  Keyboard keyboard;
  MouseDriver mouse;
  XmsDriver xms;
  Bios bios;
  Crt crt;  // before DOS, which reports run-time errors through it
  Dos dos;

 private:
  void RunEvents();
  void DeliverInterrupts();
  void CheckLimits();
  // The two halves of every wait around the sleep or the clock's jump.
  void BeginWait();
  void EndWait();
  // The clock's move of a wait: to the next event (see the definition).
  void MoveToNextEvent();
  // On the real clock: when a board whose next event of interest is `due`
  // wakes, and the sleep until then.
  uint64_t RealWakeTime(std::optional<uint64_t> due) const;
  // On the real clock: the next event a board that waits for a later
  // moment must wake for.
  std::optional<uint64_t> NextOnTimeWake();
  void SleepUntil(uint64_t wakeAt);
  void PumpRealTimeHost();

  uint64_t limitNs_ = 0;
  bool quitRequested_ = false;
  bool interruptRequestsQuit_ = false;
  std::atomic<int> signalExit_{0};
  std::unordered_map<uint32_t, uint32_t> lastPolled_;  // source -> its last answer
  uint32_t pollRepeats_ = 0;  // polls with an old answer since a change or Idle()
  int handlersRunning_ = 0;    // hardware interrupt handlers entered and not yet returned
  InputListener* inputListener_ = nullptr;
  bool sleptSincePump_ = true;  // on the real clock
  uint64_t lastPumpWall_ = 0;
};

}  // namespace knuffix::platform
