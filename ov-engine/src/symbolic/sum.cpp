// The canonical sum: flattened, like terms collected, one leading numeric constant,
// terms in ascending order.
#include "order.hpp"

namespace ov {

using sym_detail::SymLess;

std::pair<Rational, SymExpr> sym_split_coefficient(const SymExpr& term) {
  if (term.is(SymKind::Number)) return {term.number(), SymExpr::integer(1)};
  if (term.is(SymKind::Mul)) {
    auto fs = term.args();
    if (!fs.empty() && fs[0].is(SymKind::Number)) {
      if (fs.size() == 2) return {fs[0].number(), fs[1]};
      return {fs[0].number(), SymExpr::raw_mul(std::vector<SymExpr>(fs.begin() + 1, fs.end()))};
    }
  }
  return {Rational(1), term};
}

SymExpr sym_scale_term(const Rational& c, SymExpr rest) {
  if (sgn(c) == 0) return SymExpr::integer(0);
  if (sym_is_one(rest)) return SymExpr::number(c);
  if (c == 1) return rest;
  if (rest.is(SymKind::Add)) {
    std::vector<SymExpr> terms;
    terms.reserve(rest.args().size());
    for (const SymExpr& t : rest.args()) terms.push_back(sym_mul2(SymExpr::number(c), t));
    return sym_add_terms(std::move(terms));
  }
  std::vector<SymExpr> factors;
  factors.push_back(SymExpr::number(c));
  if (rest.is(SymKind::Mul)) {
    for (const SymExpr& f : rest.args()) factors.push_back(f);
  } else {
    factors.push_back(std::move(rest));
  }
  return SymExpr::raw_mul(std::move(factors));
}

namespace {

struct Collected {
  Rational coeff;
  SymExpr first;      // the term as it came, while it is the only one with this rest
  bool single = true;
};

// Whether rebuilding a term from its own split gives the term back: true for every
// canonical term whose rest is neither a sum nor a number.
bool rebuilds_to_itself(const SymExpr& term, const Rational& c, const SymExpr& rest) {
  if (rest.is(SymKind::Add) || rest.is(SymKind::Number)) return false;
  if (term.is(SymKind::Mul) && term.args()[0].is(SymKind::Number)) return sgn(c) != 0 && c != 1;
  return true;
}

}  // namespace

SymExpr sym_add_terms(std::vector<SymExpr> terms) {
  terms = sym_detail::flatten(std::move(terms), SymKind::Add);
  int infinities = 0;
  for (const SymExpr& t : terms) {
    if (t.is(SymKind::NaN)) return SymExpr::nan();
    if (t.is(SymKind::ComplexInfinity)) ++infinities;
  }
  if (infinities >= 2) return SymExpr::nan();
  if (infinities == 1) return SymExpr::zoo();

  Rational constant(0);
  std::map<SymExpr, Collected, SymLess> collected;
  for (SymExpr& t : terms) {
    if (t.is(SymKind::Number)) {
      constant += t.number();
      continue;
    }
    auto [c, rest] = sym_split_coefficient(t);
    auto [it, inserted] = collected.try_emplace(std::move(rest));
    if (inserted) {
      it->second.coeff = std::move(c);
      it->second.first = std::move(t);
    } else {
      it->second.coeff += c;
      it->second.single = false;
    }
  }

  std::vector<SymExpr> out;
  out.reserve(collected.size() + 1);
  if (sgn(constant) != 0) out.push_back(SymExpr::number(std::move(constant)));
  for (auto& [rest, entry] : collected) {
    if (sgn(entry.coeff) == 0) continue;
    // A term met once is kept as it came instead of being rebuilt into an equal tree.
    if (entry.single && rebuilds_to_itself(entry.first, entry.coeff, rest)) out.push_back(std::move(entry.first));
    else out.push_back(sym_scale_term(entry.coeff, rest));
  }
  if (out.empty()) return SymExpr::integer(0);
  if (out.size() == 1) return std::move(out[0]);
  sym_detail::stable_sort_exprs(out);
  return SymExpr::raw_add(std::move(out));
}

SymExpr sym_add2(SymExpr a, SymExpr b) { return sym_add_terms(sym_detail::two_args(std::move(a), std::move(b))); }

SymExpr sym_sub2(SymExpr a, SymExpr b) { return sym_add2(std::move(a), sym_neg(std::move(b))); }

}  // namespace ov
