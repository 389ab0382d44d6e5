// Gamma and log-gamma by the Lanczos approximation (g = 6.0246800407767296, 13 terms),
// with an exactly reduced sin(pi·x) for the reflection of negative arguments.
#include <cmath>

#include "ov/math.hpp"

namespace ov {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kLogPi = 1.1447298858494002;
constexpr double kLanczosG = 6.024680040776729583740234375;
constexpr double kLanczosGMinusHalf = 5.524680040776729583740234375;

constexpr double kLanczosNum[13] = {
    23531376880.41076,  42919803642.6491,   35711959237.35567,   17921034426.03721, 6039542586.352028,
    1439720407.3117216, 248874557.86205417, 31426415.585400194,  2876370.6289353725, 186056.26539522348,
    8071.672002365816,  210.82427775157936, 2.5066282746310002,
};
// x(x + 1)···(x + 11), from the constant term up.
constexpr double kLanczosDen[13] = {
    0.0,        39916800.0, 120543840.0, 150917976.0, 105258076.0, 45995730.0, 13339535.0,
    2637558.0,  357423.0,   32670.0,     1925.0,      66.0,        1.0,
};

// 0! to 22!, each exact as a double.
constexpr double kFactorials[23] = {
    1.0,
    1.0,
    2.0,
    6.0,
    24.0,
    120.0,
    720.0,
    5040.0,
    40320.0,
    362880.0,
    3628800.0,
    39916800.0,
    479001600.0,
    6227020800.0,
    87178291200.0,
    1307674368000.0,
    20922789888000.0,
    355687428096000.0,
    6402373705728000.0,
    121645100408832000.0,
    2432902008176640000.0,
    51090942171709440000.0,
    1124000727777607680000.0,
};

ScriptError domain_error() { return ScriptError::value("math domain error"); }

// num(x) / den(x) for x > 0. Above 5 both are evaluated in 1/x, which keeps the
// intermediate values small.
double lanczos_sum(double x) {
  double num = 0.0, den = 0.0;
  if (x < 5.0) {
    for (int i = 12; i >= 0; --i) {
      num = num * x + kLanczosNum[i];
      den = den * x + kLanczosDen[i];
    }
  } else {
    for (int i = 0; i <= 12; ++i) {
      num = num / x + kLanczosNum[i];
      den = den / x + kLanczosDen[i];
    }
  }
  return num / den;
}

// sin(pi·x), with the argument reduced exactly to [0, 2) and then to a quarter turn,
// so that integers give exact zeros.
double sin_pi(double x) {
  const double y = std::fmod(std::fabs(x), 2.0);
  const long n = std::lround(2.0 * y);  // halves away from zero
  double r;
  switch (n) {
    case 0: r = std::sin(kPi * y); break;
    case 1: r = std::cos(kPi * (y - 0.5)); break;
    case 2: r = std::sin(kPi * (1.0 - y)); break;
    case 3: r = -std::cos(kPi * (y - 1.5)); break;
    default: r = std::sin(kPi * (y - 2.0)); break;
  }
  return x < 0.0 ? -r : r;
}

}  // namespace

ScriptResultOf<double> math_gamma(double x) {
  if (std::isnan(x) || x == INFINITY) return x;
  if (x == -INFINITY || x == 0.0) return domain_error();
  if (x == std::trunc(x)) {
    if (x < 0.0) return domain_error();
    if (x <= 23.0) return kFactorials[static_cast<int>(x) - 1];
  }
  const double a = std::fabs(x);
  if (a < 1e-20) {
    const double r = 1.0 / x;
    if (std::isinf(r)) return ScriptError::overflow();
    return r;
  }
  if (a > 200.0) {
    if (x > 0.0) return ScriptError::overflow();
    return 0.0 / sin_pi(x);  // underflows to a zero with the sign of the true value
  }
  const double y = a + kLanczosGMinusHalf;
  // z is the rounding error of y, carried into the result as a first-order correction.
  double z = kLanczosGMinusHalf < a ? (y - a) - kLanczosGMinusHalf : (y - kLanczosGMinusHalf) - a;
  z = z * kLanczosG / y;
  double r;
  if (x < 0.0) {
    r = std::exp(y) * (-kPi / sin_pi(a) / a) / lanczos_sum(a);
    r = r - z * r;
    if (a < 140.0) {
      r = r / std::pow(y, a - 0.5);
    } else {
      // Split power so that pow itself cannot overflow before the division.
      const double s = std::pow(y, 0.5 * a - 0.25);
      r = r / s / s;
    }
  } else {
    r = lanczos_sum(a) / std::exp(y);
    r = z * r + r;
    if (a < 140.0) {
      r = r * std::pow(y, a - 0.5);
    } else {
      const double s = std::pow(y, 0.5 * x - 0.25);
      r = r * s * s;
    }
  }
  if (std::isinf(r)) return ScriptError::overflow();
  return r;
}

ScriptResultOf<double> math_lgamma(double x) {
  if (std::isnan(x)) return x;
  if (std::isinf(x)) return INFINITY;
  if (x == std::trunc(x) && x <= 2.0) {
    if (x <= 0.0) return domain_error();
    return 0.0;
  }
  const double a = std::fabs(x);
  if (a < 1e-20) return -std::log(a);
  double r = std::log(lanczos_sum(a)) - kLanczosG + (std::log(kLanczosG + a - 0.5) - 1.0) * (a - 0.5);
  if (x < 0.0) r = kLogPi - std::log(std::fabs(sin_pi(a))) - std::log(a) - r;
  if (std::isinf(r)) return ScriptError::overflow();
  return r;
}

}  // namespace ov
