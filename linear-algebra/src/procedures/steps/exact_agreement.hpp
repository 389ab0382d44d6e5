// How many digits a number formed in doubles must keep of its exact value for an answer
// to show it, rather than the exact value rounded once.
#pragma once

#include <cstddef>

namespace la::steps {

// Ten digits: a number shown from a computation in doubles agrees with its exact value
// to within 1e-10 of its size.
inline constexpr double kExactAgreement = 1e-10;

// Whether a number formed in doubles by `roundings` rounded steps from terms whose
// magnitudes add up to `ratio` times its own may have kept fewer digits than
// kExactAgreement asks: the bound on its relative rounding error, roundings 2^-53 ratio,
// passes it. A number far smaller than the terms it was formed from keeps only the
// digits the cancellation left; one of ordinary size is held to its exact value alone.
inline bool cancellation_loses_digits(double ratio, std::size_t roundings) {
  return !(static_cast<double>(roundings) * 0x1p-53 * ratio <= kExactAgreement);
}

}  // namespace la::steps
