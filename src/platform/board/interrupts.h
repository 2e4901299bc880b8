// The interrupt vector table at 0000:0000 and the code behind far pointers.
// C++ handlers are registered and get a far-pointer value of their own, so
// programs save, swap and restore vectors as plain values, exactly as they
// would on the real machine.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/board/memory.h"
#include "platform/board/types.h"

namespace knuffix::platform {

using Handler = std::function<void(Regs&)>;

class Interrupts {
 public:
  explicit Interrupts(Memory& mem) : mem_(mem) {}

  // Gives `handler` a code address of its own. `name` is for diagnostics.
  FarPtr Register(std::string name, Handler handler);
  // Forgets the code at `entry`; vectors that still point there do nothing.
  void Unregister(FarPtr entry);

  FarPtr GetVector(uint8_t n) const;
  void SetVector(uint8_t n, FarPtr value);

  // Runs the code at `entry` (a far call or an interrupt into it). An
  // address with no code behind it returns at once, like an IRET stub.
  void Call(FarPtr entry, Regs& regs);
  bool HasCode(FarPtr entry) const { return code_.count(entry.Value()) != 0; }
  std::string NameOf(FarPtr entry) const;

 private:
  struct Code {
    std::string name;
    Handler handler;
  };
  Memory& mem_;
  std::unordered_map<uint32_t, Code> code_;
  uint32_t nextSlot_ = 0;
};

}  // namespace knuffix::platform
