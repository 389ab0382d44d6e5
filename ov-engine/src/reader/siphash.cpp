// SipHash, written out here because the reader index cache needs a 64-bit fingerprint
// that stays the same across runs and standard libraries. The fingerprint uses 1-3: one
// compression round per block, three finalisation rounds.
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

}  // namespace

SipHasher::SipHasher(int c_rounds, int d_rounds, std::uint64_t k0, std::uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL),
      c_rounds_(c_rounds),
      d_rounds_(d_rounds) {}

void SipHasher::round() {
  v0_ += v1_; v1_ = rotl(v1_, 13); v1_ ^= v0_; v0_ = rotl(v0_, 32);
  v2_ += v3_; v3_ = rotl(v3_, 16); v3_ ^= v2_;
  v0_ += v3_; v3_ = rotl(v3_, 21); v3_ ^= v0_;
  v2_ += v1_; v1_ = rotl(v1_, 17); v1_ ^= v2_; v2_ = rotl(v2_, 32);
}

void SipHasher::block(std::uint64_t m) {
  v3_ ^= m;
  for (int r = 0; r < c_rounds_; ++r) round();
  v0_ ^= m;
}

void SipHasher::add(std::string_view data) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  std::size_t n = data.size();
  length_ += n;
  // Fill the pending block first; whole blocks then go straight from the data.
  while (n > 0 && pending_bytes_ > 0) {
    pending_ |= static_cast<std::uint64_t>(*p++) << (8 * pending_bytes_);
    --n;
    if (++pending_bytes_ == 8) {
      block(pending_);
      pending_ = 0;
      pending_bytes_ = 0;
    }
  }
  if (n == 0) return;
  // The pending block is empty here.
  for (; n >= 8; n -= 8, p += 8) block(load_le(p, 8));
  pending_ = load_le(p, n);
  pending_bytes_ = n;
}

std::uint64_t SipHasher::finish() {
  block(pending_ | (static_cast<std::uint64_t>(length_ & 0xff) << 56));
  v2_ ^= 0xff;
  for (int r = 0; r < d_rounds_; ++r) round();
  return v0_ ^ v1_ ^ v2_ ^ v3_;
}

std::uint64_t siphash(int c_rounds, int d_rounds, std::uint64_t k0, std::uint64_t k1, std::string_view data) {
  SipHasher h(c_rounds, d_rounds, k0, k1);
  h.add(data);
  return h.finish();
}

}  // namespace ov
