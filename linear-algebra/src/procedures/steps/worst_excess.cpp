/*
 * Folds each recomputed number's error into one running worst, so the order of calls does not
 * matter.
 */
#include "procedures/steps/worst_excess.hpp"

#include "la/own_scale.hpp"
#include "la/result_comparison.hpp"
#include "procedures/steps/runtime_operations.hpp"

namespace la::steps {

void WorstExcess::add(WideDouble error, WideDouble size, WideDouble granted) {
  worst_ = worse(worst_, error_relative_to(excess(error, granted), size));
}

}  // namespace la::steps
