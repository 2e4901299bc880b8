// A block of zeroed bytes whose pages the kernel maps on first touch (an
// anonymous mapping): a board's 17 MB cost a program only what it uses, and
// nothing is filled at start.
#pragma once
#include <cstddef>
#include <cstdint>

namespace knuffix::platform {

class ZeroPages {
 public:
  // Throws std::bad_alloc when the address space is not there.
  explicit ZeroPages(size_t size);
  ~ZeroPages();
  ZeroPages(const ZeroPages&) = delete;
  ZeroPages& operator=(const ZeroPages&) = delete;

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  uint8_t& operator[](size_t i) const { return data_[i]; }

 private:
  uint8_t* data_;
  size_t size_;
};

}  // namespace knuffix::platform
