// Shared between the files of the arbitrary-precision float module.
#pragma once

#include "ov/mpf.hpp"

namespace ov::mpf_detail {

// Exclusive use of this thread's MPFR constants cache (needed by decimal conversion and
// the general power) for the lifetime of the lease. The cache is created on first use and
// freed when the thread exits.
class ConstantsLease {
 public:
  ConstantsLease();
  ~ConstantsLease();
  ConstantsLease(const ConstantsLease&) = delete;
  ConstantsLease& operator=(const ConstantsLease&) = delete;
};

// The nearest double to x (see mpf_to_f64).
double mpfr_to_double(mpfr_srcptr x);

// Precision used to convert a script value: max(64, P).
std::uint64_t conversion_precision();
// Precision of the arithmetic: max(P, 53) + 64.
std::uint64_t working_precision();

}  // namespace ov::mpf_detail
