// Deterministic damage for the robustness runs: a fixed-seed generator that
// flips bits, changes, inserts and removes bytes, cuts inputs short and
// writes extreme values into the header fields a reader trusts.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace knuffix::fuzz {

using Bytes = std::vector<uint8_t>;

// A little-endian field of 1, 2 or 4 bytes, e.g. a width or a count.
struct Field {
  size_t offset;
  int width;
};

class Mutator {
 public:
  explicit Mutator(uint32_t seed) : rng_(seed) {}

  // A number in [0, n); 0 for n == 0.
  uint32_t Below(size_t n) {
    if (n == 0) return 0;
    return std::uniform_int_distribution<uint32_t>(0, uint32_t(n - 1))(rng_);
  }
  uint8_t Byte() { return uint8_t(Below(256)); }

  // One to three damages of `base`. `fields` are hit with extreme values
  // more often than chance would; `tokens` are inserted whole (for texts).
  Bytes Mutate(const Bytes& base, const std::vector<Field>& fields = {},
               const std::vector<std::string>& tokens = {}) {
    Bytes b = base;
    const int rounds = 1 + int(Below(3));
    for (int r = 0; r < rounds; ++r) Damage(b, fields, tokens);
    return b;
  }

  std::string MutateText(std::string_view base, const std::vector<std::string>& tokens) {
    const Bytes b = Mutate(Bytes(base.begin(), base.end()), {}, tokens);
    return std::string(b.begin(), b.end());
  }

 private:
  void Damage(Bytes& b, const std::vector<Field>& fields, const std::vector<std::string>& tokens) {
    switch (Below(tokens.empty() ? 8 : 10)) {
      case 0:  // one bit
        if (!b.empty()) b[Below(b.size())] ^= uint8_t(1u << Below(8));
        break;
      case 1:  // one byte to a value readers treat specially
        if (!b.empty()) b[Below(b.size())] = Pick({0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF, Byte()});
        break;
      case 2: {  // a few bytes inserted
        const size_t at = Below(b.size() + 1), n = 1 + Below(8);
        for (size_t i = 0; i < n; ++i) b.insert(b.begin() + long(at), Byte());
        break;
      }
      case 3: {  // a few bytes removed
        if (b.empty()) break;
        const size_t at = Below(b.size()), n = std::min<size_t>(1 + Below(8), b.size() - at);
        b.erase(b.begin() + long(at), b.begin() + long(at + n));
        break;
      }
      case 4:  // cut short
        b.resize(Below(b.size() + 1));
        break;
      case 5: {  // a piece repeated further on
        if (b.empty()) break;
        const size_t from = Below(b.size()), n = std::min<size_t>(1 + Below(32), b.size() - from);
        const Bytes piece(b.begin() + long(from), b.begin() + long(from + n));
        b.insert(b.begin() + long(Below(b.size() + 1)), piece.begin(), piece.end());
        break;
      }
      case 6:
      case 7:  // an extreme value in a header field
        if (!fields.empty()) {
          PutField(b, fields[Below(fields.size())]);
        } else if (!b.empty()) {
          b[Below(b.size())] = Byte();
        }
        break;
      default: {  // a token of the text's language
        const std::string& t = tokens[Below(tokens.size())];
        b.insert(b.begin() + long(Below(b.size() + 1)), t.begin(), t.end());
        break;
      }
    }
  }

  void PutField(Bytes& b, const Field& f) {
    uint32_t v = 0;
    if (f.width == 1) {
      v = Pick({0x00, 0x01, 0x7F, 0x80, 0xFF, Byte()});
    } else if (f.width == 2) {
      v = Pick({0x0000, 0x0001, 0x7FFF, 0x8000, 0xFFFF, uint32_t(b.size()), Below(0x10000)});
    } else {
      v = Pick({0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, uint32_t(b.size()),
                uint32_t(b.size()) - 1, uint32_t(b.size()) + 1, uint32_t(rng_())});
    }
    for (int i = 0; i < f.width; ++i)
      if (f.offset + size_t(i) < b.size()) b[f.offset + size_t(i)] = uint8_t(v >> (8 * i));
  }

  uint32_t Pick(std::initializer_list<uint32_t> values) {
    return *(values.begin() + Below(values.size()));
  }

  std::mt19937 rng_;
};

}  // namespace knuffix::fuzz
