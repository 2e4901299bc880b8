#include "platform/board/interrupts.h"

namespace knuffix::platform {

FarPtr Interrupts::Register(std::string name, Handler handler) {
  // Code addresses are handed out in the ROM area, 16 bytes apart.
  uint32_t slot = nextSlot_++;
  FarPtr entry{uint16_t(0xF000 + (slot >> 12)), uint16_t((slot & 0xFFF) << 4)};
  code_[entry.Value()] = Code{std::move(name), std::move(handler)};
  return entry;
}

void Interrupts::Unregister(FarPtr entry) { code_.erase(entry.Value()); }

FarPtr Interrupts::GetVector(uint8_t n) const {
  return FarPtr::FromValue(mem_.Read32(uint32_t(n) * 4));
}

void Interrupts::SetVector(uint8_t n, FarPtr value) { mem_.Write32(uint32_t(n) * 4, value.Value()); }

void Interrupts::Call(FarPtr entry, Regs& regs) {
  auto it = code_.find(entry.Value());
  if (it == code_.end()) return;
  // Copy: the handler may unregister itself or register others.
  Handler h = it->second.handler;
  h(regs);
}

std::string Interrupts::NameOf(FarPtr entry) const {
  auto it = code_.find(entry.Value());
  return it == code_.end() ? std::string() : it->second.name;
}

}  // namespace knuffix::platform
