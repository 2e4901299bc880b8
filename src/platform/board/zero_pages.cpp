/*
 * Owns one private anonymous mapping from construction to destruction.
 */
#include "platform/board/zero_pages.h"

#include <sys/mman.h>

#include <new>

namespace knuffix::platform {

ZeroPages::ZeroPages(size_t size) : data_(nullptr), size_(size) {
  // mmap rejects a zero length, so an empty block keeps a null pointer, which the destructor
  // skips.
  if (size_ == 0) return;
  void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<uint8_t*>(p);
}

ZeroPages::~ZeroPages() {
  if (data_ != nullptr) munmap(data_, size_);
}

}  // namespace knuffix::platform
