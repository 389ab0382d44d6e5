// Expression nodes: construction, release, the total order, structural equality and
// the free symbols.
#include <algorithm>

#include "ov/sym.hpp"
#include "order.hpp"

namespace ov {

// Indexed by the enumerator's value, so the table must keep the order of `SymFunction` and grow
// with it.
std::string_view sym_function_name(SymFunction f) {
  static constexpr std::string_view names[] = {"sin",  "cos",  "tan",  "sec", "csc", "cot", "asin", "acos",
                                                "atan", "sinh", "cosh", "tanh", "exp", "log", "Abs"};
  return names[static_cast<int>(f)];
}

// Releasing the root of a long chain must not recurse once per level: children whose
// count reaches zero are collected on an explicit stack instead.
void SymExpr::release(SymNode* n) {
  // Node `n` is deleted unconditionally, so its last reference must already be gone.
  std::vector<SymNode*> pending;
  for (;;) {
    for (SymExpr& child : n->args) {
      // Emptying the handle first keeps the destructor run by `delete n` from dropping the same
      // reference again. A child held in two slots is counted down twice but queued once, when its
      // count reaches zero.
      SymNode* c = std::exchange(child.n_, nullptr);
      if (c && --c->refs == 0) pending.push_back(c);
    }
    delete n;
    if (pending.empty()) return;
    n = pending.back();
    pending.pop_back();
  }
}

// Shared by the compound builders. It takes over `args` as given, without sorting or simplifying,
// and records a depth one above the deepest child; the depths must be read before the vector is
// moved away.
SymExpr SymExpr::make(SymKind kind, std::vector<SymExpr> args, SymFunction f) {
  auto* n = new SymNode;
  n->kind = kind;
  n->function = f;
  std::uint32_t deepest = 0;
  for (const SymExpr& a : args) deepest = std::max(deepest, a.depth());
  n->depth = deepest + 1;
  n->args = std::move(args);
  return SymExpr(n);
}

namespace {

// `value` matters only for Number; other kinds ignore it.
SymNode* new_leaf(SymKind kind, long value = 0) {
  auto* n = new SymNode;
  n->kind = kind;
  if (kind == SymKind::Number) n->number = value;
  return n;
}

}  // namespace

// Leaves that every builder reaches for, made once per thread (counts are not atomic).
struct SymCommonLeaves {
  // Each handle starts empty and is filled by its builder on first use.
  SymExpr zero, one, minus_one, pi, e, zoo, nan;
};

// Handles copied from this set share its nodes, so expressions must not be copied or released on
// two threads at once.
static SymCommonLeaves& common_leaves() {
  thread_local SymCommonLeaves leaves{};
  return leaves;
}

// Makes a new node on each call, even for 0 or 1. Equal numbers can therefore live in different
// nodes, and equality must be tested by value rather than by node.
SymExpr SymExpr::number(Rational r) {
  auto* n = new SymNode;
  n->kind = SymKind::Number;
  n->number = std::move(r);
  return SymExpr(n);
}

// The values -1, 0 and 1 share one cached node per thread; others get a node of their own.
SymExpr SymExpr::integer(long i) {
  if (i < -1 || i > 1) return number(Rational(i));
  auto& l = common_leaves();
  SymExpr& slot = i == 0 ? l.zero : (i == 1 ? l.one : l.minus_one);
  if (!slot) slot = SymExpr(new_leaf(SymKind::Number, i));
  return slot;
}

SymExpr SymExpr::pi() {
  auto& slot = common_leaves().pi;
  if (!slot) slot = SymExpr(new_leaf(SymKind::Pi));
  return slot;
}

SymExpr SymExpr::e() {
  auto& slot = common_leaves().e;
  if (!slot) slot = SymExpr(new_leaf(SymKind::E));
  return slot;
}

SymExpr SymExpr::zoo() {
  auto& slot = common_leaves().zoo;
  if (!slot) slot = SymExpr(new_leaf(SymKind::ComplexInfinity));
  return slot;
}

SymExpr SymExpr::nan() {
  auto& slot = common_leaves().nan;
  if (!slot) slot = SymExpr(new_leaf(SymKind::NaN));
  return slot;
}

// Symbols are not pooled: two calls with the same name give separate nodes that compare equal by
// name.
SymExpr SymExpr::symbol(std::string_view name) {
  auto* n = new SymNode;
  n->kind = SymKind::Symbol;
  n->name = std::string(name);
  return SymExpr(n);
}

// The raw builders store their operands untouched, so ordering and merging are up to the caller.
SymExpr SymExpr::raw_add(std::vector<SymExpr> terms) { return make(SymKind::Add, std::move(terms)); }
SymExpr SymExpr::raw_mul(std::vector<SymExpr> factors) { return make(SymKind::Mul, std::move(factors)); }

SymExpr SymExpr::raw_pow(SymExpr base, SymExpr exponent) {
  return make(SymKind::Pow, sym_detail::two_args(std::move(base), std::move(exponent)));
}

SymExpr SymExpr::raw_func(SymFunction f, SymExpr argument) {
  std::vector<SymExpr> args;
  args.push_back(std::move(argument));
  return make(SymKind::Func, std::move(args), f);
}

// Orders by kind first, in the enumerators' order, then by content, and returns -1, 0 or 1.
// Reordering `SymKind` would therefore change how expressions sort. The shared-node test answers
// at once for common subtrees.
int sym_expr_cmp(const SymExpr& a, const SymExpr& b) {
  if (a.node() == b.node()) return 0;
  if (a.kind() != b.kind()) return a.kind() < b.kind() ? -1 : 1;
  switch (a.kind()) {
    case SymKind::Number: {
      int c = cmp(a.number(), b.number());
      return (c > 0) - (c < 0);
    }
    case SymKind::Symbol: {
      // Unsigned byte order, a proper prefix first.
      int c = a.name().compare(b.name());
      return (c > 0) - (c < 0);
    }
    case SymKind::Add:
    case SymKind::Mul:
    case SymKind::Pow: {
      auto xs = a.args();
      auto ys = b.args();
      const std::size_t n = std::min(xs.size(), ys.size());
      for (std::size_t i = 0; i < n; ++i) {
        if (int c = sym_expr_cmp(xs[i], ys[i])) return c;
      }
      // When one operand list is a prefix of the other, the shorter comes first: x + y sorts
      // before x + y + z.
      return xs.size() == ys.size() ? 0 : (xs.size() < ys.size() ? -1 : 1);
    }
    case SymKind::Func:
      if (a.function() != b.function()) return a.function() < b.function() ? -1 : 1;
      return sym_expr_cmp(a.arg(), b.arg());
    default: return 0;  // Pi, E, ComplexInfinity, NaN
  }
}

// Agrees with a zero from `sym_expr_cmp`, but can stop as soon as the operand counts differ, since
// no order is needed.
bool sym_expr_eq(const SymExpr& a, const SymExpr& b) {
  if (a.node() == b.node()) return true;
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case SymKind::Number: return a.number() == b.number();
    case SymKind::Symbol: return a.name() == b.name();
    case SymKind::Func:
      if (a.function() != b.function()) return false;
      // Once the functions match, the argument is compared like any other operand list.
      [[fallthrough]];
    case SymKind::Add:
    case SymKind::Mul:
    case SymKind::Pow: {
      auto xs = a.args();
      auto ys = b.args();
      if (xs.size() != ys.size()) return false;
      for (std::size_t i = 0; i < xs.size(); ++i) {
        if (!sym_expr_eq(xs[i], ys[i])) return false;
      }
      return true;
    }
    default: return true;
  }
}

bool sym_is_one(const SymExpr& e) { return sym_is_number(e, 1); }
bool sym_is_zero(const SymExpr& e) { return e.is(SymKind::Number) && sgn(e.number()) == 0; }

// The denominator test relies on fractions in lowest terms: GMP does not reduce a 2/2 built from
// two integers, and such a value would not count as 1 here.
bool sym_is_number(const SymExpr& e, long value) {
  if (!e.is(SymKind::Number)) return false;
  const Rational& r = e.number();
  return r.get_den() == 1 && r.get_num() == value;
}

// Appends names in the order first met, skipping those already present. `names` is not cleared, so
// several expressions can be gathered into one list.
void sym_free_symbols(const SymExpr& e, std::vector<std::string>& names) {
  switch (e.kind()) {
    case SymKind::Symbol:
      if (std::find(names.begin(), names.end(), e.name()) == names.end()) names.push_back(e.name());
      return;
    case SymKind::Add:
    case SymKind::Mul:
    case SymKind::Pow:
    case SymKind::Func:
      for (const SymExpr& c : e.args()) sym_free_symbols(c, names);
      return;
    default: return;
  }
}

// Constant means free of symbols, so pi, complex infinity and NaN count as well as numbers.
bool sym_is_constant(const SymExpr& e) {
  switch (e.kind()) {
    case SymKind::Symbol: return false;
    case SymKind::Add:
    case SymKind::Mul:
    case SymKind::Pow:
    case SymKind::Func:
      for (const SymExpr& c : e.args()) {
        if (!sym_is_constant(c)) return false;
      }
      return true;
    default: return true;
  }
}

// Stops at the first match. `sym_integrate` uses it to separate the factors that depend on the
// variable from those it can carry along unchanged.
bool sym_contains_symbol(const SymExpr& e, std::string_view name) {
  switch (e.kind()) {
    case SymKind::Symbol: return e.name() == name;
    case SymKind::Add:
    case SymKind::Mul:
    case SymKind::Pow:
    case SymKind::Func:
      for (const SymExpr& c : e.args()) {
        if (sym_contains_symbol(c, name)) return true;
      }
      return false;
    default: return false;
  }
}

}  // namespace ov
