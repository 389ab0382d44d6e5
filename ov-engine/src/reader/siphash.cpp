// SipHash, written out here because the reader index cache needs a 64-bit fingerprint
// that stays the same across runs and standard libraries. The fingerprint uses 1-3: one
// compression round per block, three finalisation rounds.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ov/reader_index.hpp"

namespace ov {
namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

std::uint64_t load_le(const unsigned char* p, std::size_t n) {
  if (n == 8 && std::endian::native == std::endian::little) {
    std::uint64_t m;
    std::memcpy(&m, p, 8);
    return m;
  }
  std::uint64_t m = 0;
  for (std::size_t i = 0; i < n; ++i) m |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return m;
}

// The four words of the state, held in locals while blocks go through them: the hasher's
// buffer is bytes, which may alias anything, so its own words would be reloaded each round.
struct SipState {
  std::uint64_t v0, v1, v2, v3;
  void round() {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  }
  void block(std::uint64_t m, int rounds) {
    v3 ^= m;
    for (int r = 0; r < rounds; ++r) round();
    v0 ^= m;
  }
};

}  // namespace

SipHasher::SipHasher(int c_rounds, int d_rounds, std::uint64_t k0, std::uint64_t k1)
    : v_{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
         k1 ^ 0x7465646279746573ULL},
      c_rounds_(c_rounds),
      d_rounds_(d_rounds) {}

void SipHasher::compress(const unsigned char* blocks, std::size_t count) {
  SipState s{v_[0], v_[1], v_[2], v_[3]};
  for (std::size_t i = 0; i < count; ++i) s.block(load_le(blocks + 8 * i, 8), c_rounds_);
  v_[0] = s.v0;
  v_[1] = s.v1;
  v_[2] = s.v2;
  v_[3] = s.v3;
}

void SipHasher::add(std::string_view data) {
  length_ += data.size();
  while (!data.empty()) {
    const std::size_t taken = std::min(data.size(), sizeof buffer_ - buffered_);
    std::memcpy(buffer_ + buffered_, data.data(), taken);
    buffered_ += taken;
    data.remove_prefix(taken);
    if (buffered_ < sizeof buffer_) break;
    compress(buffer_, sizeof buffer_ / 8);
    buffered_ = 0;
  }
}

std::uint64_t SipHasher::finish() {
  compress(buffer_, buffered_ / 8);
  const std::size_t whole = buffered_ - buffered_ % 8;
  SipState s{v_[0], v_[1], v_[2], v_[3]};
  s.block(load_le(buffer_ + whole, buffered_ % 8) | (static_cast<std::uint64_t>(length_ & 0xff) << 56), c_rounds_);
  s.v2 ^= 0xff;
  for (int r = 0; r < d_rounds_; ++r) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::uint64_t siphash(int c_rounds, int d_rounds, std::uint64_t k0, std::uint64_t k1, std::string_view data) {
  SipHasher h(c_rounds, d_rounds, k0, k1);
  h.add(data);
  return h.finish();
}

}  // namespace ov
