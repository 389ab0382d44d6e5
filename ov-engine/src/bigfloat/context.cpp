// The per-thread precision and the per-thread cache of MPFR's constants.
#include <algorithm>
#include <cassert>

#include "mpf_internal.hpp"

namespace ov {

namespace {

struct MpfContext {
  std::uint64_t precision = 53;
};

MpfContext& context() {
  thread_local MpfContext c;
  return c;
}

// MPFR keeps its cached constants (log 2, pi, ...) per thread; the destructor of this
// thread-local object hands them back when the thread exits.
struct MpfConstants {
  bool leased = false;
  MpfConstants() = default;
  MpfConstants(const MpfConstants&) = delete;
  MpfConstants& operator=(const MpfConstants&) = delete;
  ~MpfConstants() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }
};

MpfConstants& constants() {
  thread_local MpfConstants c;
  return c;
}

}  // namespace

std::uint64_t mpf_precision() { return context().precision; }

void mpf_set_precision_for_tests(std::uint64_t bits) {
  context().precision = std::clamp<std::uint64_t>(bits, 1, std::uint64_t{1} << 24);
}

namespace mpf_detail {

ConstantsLease::ConstantsLease() {
  MpfConstants& c = constants();
  assert(!c.leased && "the constants cache is taken once at a time");
  c.leased = true;
}

ConstantsLease::~ConstantsLease() { constants().leased = false; }

std::uint64_t conversion_precision() { return std::max<std::uint64_t>(64, mpf_precision()); }
std::uint64_t working_precision() { return std::max<std::uint64_t>(mpf_precision(), 53) + 64; }

}  // namespace mpf_detail

}  // namespace ov
