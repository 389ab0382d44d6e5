// Reading an expression as a polynomial in one symbol.
#include <cmath>

#include "ov/poly.hpp"

namespace ov {
namespace {

// Reading powers multiplies lists out; past these sizes an expression is not read as a
// polynomial at all (the caller then keeps it as an expression).
constexpr std::size_t kMaxCoeffListLength = 1u << 16;

std::uint64_t number_bits(const SymExpr& e) {
  if (!e.is(SymKind::Number)) return 0;
  return mpz_sizeinbase(e.number().get_num_mpz_t(), 2) + mpz_sizeinbase(e.number().get_den_mpz_t(), 2);
}

// Whether raising a coefficient list to the power n stays within the size limits:
// the length grows n-fold and the numbers' bits by at most n*(bits + log2 length).
bool power_of_list_fits(const std::vector<SymExpr>& list, std::uint64_t n) {
  const std::uint64_t len = list.size();
  if (len > 1 && (len - 1) * n + 1 > kMaxCoeffListLength) return false;
  std::uint64_t bits = 0;
  for (const SymExpr& c : list) bits = std::max(bits, number_bits(c));
  const double grown = static_cast<double>(n) * (static_cast<double>(bits) + std::log2(static_cast<double>(len) + 1));
  return grown <= static_cast<double>(kExactBitCap);
}

}  // namespace

std::vector<SymExpr> coeff_list_mul(std::span<const SymExpr> a, std::span<const SymExpr> b) {
  if (a.empty() || b.empty()) return {};
  std::vector<SymExpr> out(a.size() + b.size() - 1, SymExpr::integer(0));
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) {
      out[i + j] = sym_add2(std::move(out[i + j]), sym_mul2(a[i], b[j]));
    }
  }
  return out;
}

std::optional<std::vector<SymExpr>> sym_poly_coeffs(const SymExpr& e, std::string_view s) {
  if (!sym_contains_symbol(e, s)) return std::vector<SymExpr>{e};
  switch (e.kind()) {
    case SymKind::Symbol: return std::vector<SymExpr>{SymExpr::integer(0), SymExpr::integer(1)};
    case SymKind::Add: {
      std::vector<SymExpr> acc{SymExpr::integer(0)};
      for (const SymExpr& t : e.args()) {
        auto list = sym_poly_coeffs(t, s);
        if (!list) return std::nullopt;
        if (list->size() > acc.size()) acc.resize(list->size(), SymExpr::integer(0));
        for (std::size_t k = 0; k < list->size(); ++k) acc[k] = sym_add2(std::move(acc[k]), std::move((*list)[k]));
      }
      return acc;
    }
    case SymKind::Mul: {
      std::vector<SymExpr> acc{SymExpr::integer(1)};
      for (const SymExpr& f : e.args()) {
        auto list = sym_poly_coeffs(f, s);
        if (!list) return std::nullopt;
        if (acc.size() + list->size() > kMaxCoeffListLength) return std::nullopt;
        acc = coeff_list_mul(acc, *list);
      }
      return acc;
    }
    case SymKind::Pow: {
      const SymExpr& x = e.exponent();
      if (!x.is(SymKind::Number) || x.number().get_den() != 1) return std::nullopt;
      const ExactInt& n = x.number().get_num();
      if (sgn(n) < 0 || n > 512) return std::nullopt;
      auto base = sym_poly_coeffs(e.base(), s);
      if (!base) return std::nullopt;
      const unsigned long times = n.get_ui();
      if (!power_of_list_fits(*base, times)) return std::nullopt;
      std::vector<SymExpr> acc{SymExpr::integer(1)};
      for (unsigned long i = 0; i < times; ++i) acc = coeff_list_mul(acc, *base);
      return acc;
    }
    default: return std::nullopt;
  }
}

}  // namespace ov
