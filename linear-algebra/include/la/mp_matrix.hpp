// Square matrices of MPFR numbers, row by row, for the kernels that carry a computation
// on past double precision, and what their steps are charged.
#pragma once

#include <mpfr.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ov/mpf.hpp"

namespace la {

using MpMatrix = std::vector<ov::MpfNumber>;

// An n x n matrix of zeros at `precision`.
inline MpMatrix mp_matrix(std::size_t n, mpfr_prec_t precision) {
  MpMatrix m;
  m.reserve(n * n);
  for (std::size_t k = 0; k < n * n; ++k) {
    m.emplace_back(static_cast<std::uint64_t>(precision));
    mpfr_set_zero(m.back().get(), 1);
  }
  return m;
}

// Steps charged for one multiply-add at this precision, so that the budget of a figure's
// re-solves runs out as soon on the MPFR path as on the double one.
inline std::size_t steps_per_operation(mpfr_prec_t precision) { return 1 + static_cast<std::size_t>(precision / 128); }

}  // namespace la
