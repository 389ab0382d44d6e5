// The worst of the errors a check measures each at its own size: every recomputed number
// against the size of the terms that make it, less what is granted it.
#pragma once

#include "la/wide_double.hpp"

namespace la::steps {

// Takes (error, size, granted) for each number a check recomputes and keeps the worst
// error_relative_to(excess(error, granted), size); a NaN, once met, stays the worst, so
// a term that overflowed never lets the check pass.
class WorstExcess {
 public:
  void add(WideDouble error, WideDouble size, WideDouble granted);
  // The worst so far, 0 when nothing was added.
  double worst() const { return worst_; }

 private:
  double worst_ = 0.0;
};

}  // namespace la::steps
