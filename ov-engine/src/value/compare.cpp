// Equality and ordering of script values.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "nesting.hpp"
#include "ov/boxes.hpp"
#include "ov/compare.hpp"
#include "ov/exact.hpp"
#include "ov/mpf.hpp"
#include "ov/sym_value.hpp"

namespace ov {
namespace {

bool is_int_like(Tag t) { return t == Tag::Bool || t == Tag::Int; }
bool is_plain_real(Tag t) { return t == Tag::Bool || t == Tag::Int || t == Tag::Float; }
bool is_exact_real(Tag t) { return t == Tag::BigInt || t == Tag::Fraction; }
bool is_symbolic(Tag t) { return t == Tag::Expr || t == Tag::Poly; }

std::int64_t int_like(const ScriptValue& v) { return v.is(Tag::Bool) ? (v.as_bool() ? 1 : 0) : v.as_int(); }

// An Int beyond 2^53 in magnitude may be rounded here.
double plain_to_double(const ScriptValue& v) {
  return v.is(Tag::Float) ? v.as_float() : static_cast<double>(int_like(v));
}

template <class T>
Ordering three_way(const T& a, const T& b) {
  // Doubles must not be NaN: neither test would hold and the result would be Equal. The callers
  // below rule NaN out first.
  return a < b ? Ordering::Less : (b < a ? Ordering::Greater : Ordering::Equal);
}

Ordering from_sign(int c) { return c < 0 ? Ordering::Less : (c > 0 ? Ordering::Greater : Ordering::Equal); }

// ---- Equality ------------------------------------------------------------------------

// Equality never fails. A comparison that nests past the limit (a container holding
// itself, directly or not) gives up and makes the whole comparison false; giving up
// at once, rather than level by level, keeps the work bounded.
struct EqContext {
  // Counts the containers open on the current path, not all those visited; eq lowers it again when
  // it leaves one.
  int depth = 0;
  // Once set it stays set for the whole comparison, and each later call of eq returns false at
  // once.
  bool gave_up = false;
};

bool eq(const ScriptValue& a, const ScriptValue& b, EqContext& ctx);

// Enters one container level; false when the comparison must give up.
bool enter(EqContext& ctx) {
  // Each successful call must be paired with one decrement of depth, which eq does after its
  // switch.
  if (ctx.gave_up) return false;
  if (ctx.depth >= kMaxValueNesting) {
    ctx.gave_up = true;
    return false;
  }
  ++ctx.depth;
  return true;
}

bool eq_items(const ValueVec& xs, const ValueVec& ys, EqContext& ctx) {
  if (xs.size() != ys.size()) return false;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (!eq(xs[i], ys[i], ctx)) return false;
  }
  return true;
}

// Sets and dicts are equal without regard to order: the same size, and every element of
// xs has an equal among ys. Giving up ends the search at once.
template <class T, class Same>
bool each_has_equal(const std::vector<T>& xs, const std::vector<T>& ys, const EqContext& ctx, Same same) {
  // With equal sizes, a search in one direction is enough as long as neither side holds equal
  // elements twice, since matched elements of ys are not marked as used. The work grows with the
  // product of the sizes.
  if (xs.size() != ys.size()) return false;
  for (const T& x : xs) {
    bool found = false;
    for (const T& y : ys) {
      if (same(x, y)) {
        found = true;
        break;
      }
      // A false answer from `same` may mean that the limit was hit, so trying further elements
      // would only repeat the work.
      if (ctx.gave_up) return false;
    }
    if (!found) return false;
  }
  return true;
}

bool eq_lists(const ScriptValue& a, const ScriptValue& b, EqContext& ctx) {
  // Both read borrows are held while the elements are compared. If either cannot be had, the lists
  // count as unequal, since equality has no way to report an error.
  auto ga = borrow_read(list_box(a).borrow);
  auto gb = borrow_read(list_box(b).borrow);
  if (!ga.ok() || !gb.ok()) return false;
  return eq_items(list_box(a).items, list_box(b).items, ctx);
}

bool eq_sets(const ScriptValue& a, const ScriptValue& b, EqContext& ctx) {
  auto ga = borrow_read(list_box(a).borrow);
  auto gb = borrow_read(list_box(b).borrow);
  if (!ga.ok() || !gb.ok()) return false;
  return each_has_equal(list_box(a).items, list_box(b).items, ctx,
                        [&](const ScriptValue& x, const ScriptValue& y) { return eq(x, y, ctx); });
}

bool eq_dicts(const ScriptValue& a, const ScriptValue& b, EqContext& ctx) {
  auto ga = borrow_read(dict_box(a).borrow);
  auto gb = borrow_read(dict_box(b).borrow);
  if (!ga.ok() || !gb.ok()) return false;
  return each_has_equal(dict_box(a).pairs, dict_box(b).pairs, ctx, [&](const ValuePair& x, const ValuePair& y) {
    // Values are compared only under equal keys.
    return eq(x.first, y.first, ctx) && eq(x.second, y.second, ctx);
  });
}

bool eq(const ScriptValue& a, const ScriptValue& b, EqContext& ctx) {
  if (ctx.gave_up) return false;
  const Tag ta = a.tag();
  const Tag tb = b.tag();
  if (ta == Tag::None) return tb == Tag::None;
  if (ta == Tag::Str && tb == Tag::Str) return str_view(a) == str_view(b);
  if ((ta == Tag::List && tb == Tag::List) || (ta == Tag::Tuple && tb == Tag::Tuple) ||
      (ta == Tag::Set && tb == Tag::Set) || (ta == Tag::Dict && tb == Tag::Dict)) {
    if (!enter(ctx)) return false;
    bool same;
    switch (ta) {
      case Tag::List: same = eq_lists(a, b, ctx); break;
      case Tag::Tuple: same = eq_items(tuple_box(a).items, tuple_box(b).items, ctx); break;
      case Tag::Set: same = eq_sets(a, b, ctx); break;
      default: same = eq_dicts(a, b, ctx); break;
    }
    --ctx.depth;
    // The flag is checked again so that a comparison that gave up cannot report equality on its
    // way out.
    return same && !ctx.gave_up;
  }
  // A Poly equals only an equal Poly (even beside an Mpf); an Expr equals whatever
  // converts to the same tree.
  if (ta == Tag::Poly && tb == Tag::Poly) return sym_value_eq(a, b);
  // An empty result from mpf_value_cmp is not Equal, so it counts as unequal. This test stands
  // before the symbolic one, so an Expr beside an Mpf is decided here.
  if (ta == Tag::Mpf || tb == Tag::Mpf) return mpf_value_cmp(a, b) == Ordering::Equal;
  if (is_symbolic(ta) || is_symbolic(tb)) return sym_value_eq(a, b);
  if (ta == Tag::Complex || tb == Tag::Complex) {
    auto ca = value_to_complex(a);
    auto cb = value_to_complex(b);
    // Both parts must match exactly. If either side has no complex form, control falls through to
    // the tests below.
    if (ca && cb) return ca->re == cb->re && ca->im == cb->im;
  }
  if (is_exact_real(ta) || is_exact_real(tb)) {
    auto r = exact_real_cmp(a, b);
    // An error for a non-number and the empty result for NaN both become plain inequality here.
    return r.ok() && r.value() == Ordering::Equal;
  }
  if (is_plain_real(ta) && is_plain_real(tb)) {
    // Two integers are compared as integers, because as doubles 2^53 and 2^53 + 1 would become
    // equal.
    if (is_int_like(ta) && is_int_like(tb)) return int_like(a) == int_like(b);
    // Compared as doubles: the Int 2^53 + 1 equals the Float 2^53.
    return plain_to_double(a) == plain_to_double(b);
  }
  return false;
}

// ---- Exact comparison ----------------------------------------------------------------

// A real number as an exact rational; nothing for NaN; Type error for a non-number.
ScriptResultOf<std::optional<Rational>> exact_real(const ScriptValue& v) {
  if (v.is(Tag::Float)) {
    // The empty optional stands for NaN and is not an error; each caller decides what it means.
    // Infinity has no rational value, so exact_real_cmp deals with it before coming here.
    if (std::isnan(v.as_float())) return std::optional<Rational>();
    return std::optional<Rational>(OV_TRY(float_to_rational(v.as_float())));
  }
  if (auto r = value_to_rational(v)) return std::optional<Rational>(std::move(*r));
  return ScriptError::type("unsupported operand for <");
}

bool is_integer_kind(Tag t) { return t == Tag::Bool || t == Tag::Int || t == Tag::BigInt; }

int compare_integers(const ScriptValue& a, const ScriptValue& b) {
  // An Int never equals a BigInt; only the BigInt's sign matters against an Int.
  if (!a.is(Tag::BigInt) && !b.is(Tag::BigInt)) {
    const std::int64_t x = int_like(a), y = int_like(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (a.is(Tag::BigInt) && b.is(Tag::BigInt)) return cmp(bigint_of(a), bigint_of(b));
  if (a.is(Tag::BigInt)) return sgn(bigint_of(a));
  // The BigInt is on the right, so its sign is turned round: 5 against 10^30 gives -1.
  return -sgn(bigint_of(b));
}

// ---- Ordering ------------------------------------------------------------------------

ScriptResultOf<Ordering> order(const ScriptValue& a, const ScriptValue& b, int depth);

ScriptResultOf<Ordering> order_sequences(const ScriptValue& a, const ScriptValue& b, int depth) {
  if (depth >= kMaxValueNesting) return ScriptError::other("the values are nested too deeply to compare");
  // Both sequences are collected into local vectors first, and the loop works on those.
  const ValueVec xs = OV_TRY(value_iter_collect(a));
  const ValueVec ys = OV_TRY(value_iter_collect(b));
  const std::size_t n = std::min(xs.size(), ys.size());
  for (std::size_t i = 0; i < n; ++i) {
    // The first unequal pair decides: [1, 2, 9] is less than [1, 3] because 2 < 3. Equal pairs are
    // skipped without being ordered, so [None, 1] and [None, 2] can be compared although None has
    // no order. A list holding itself counts as unequal at each level until the depth limit
    // returns the error.
    if (!value_eq(xs[i], ys[i])) return order(xs[i], ys[i], depth + 1);
  }
  // One sequence is a prefix of the other, so the shorter is less.
  return three_way(xs.size(), ys.size());
}

ScriptResultOf<Ordering> order(const ScriptValue& a, const ScriptValue& b, int depth) {
  const Tag ta = a.tag();
  const Tag tb = b.tag();
  if (is_int_like(ta) && is_int_like(tb)) return three_way(int_like(a), int_like(b));
  // Mpf is tested before Expr and the exact kinds, so a mixed pair is compared by mpf_value_cmp.
  if (ta == Tag::Mpf || tb == Tag::Mpf) {
    if (auto r = mpf_value_cmp(a, b)) return *r;
    return ScriptError::unsupported("nan or not a number");
  }
  if (ta == Tag::Expr || tb == Tag::Expr) {
    // An Expr is ordered by its value as a double, so two expressions that round to the same
    // double come out Equal here.
    const double x = OV_TRY(value_to_float(a));
    const double y = OV_TRY(value_to_float(b));
    if (std::isnan(x) || std::isnan(y)) return ScriptError::unsupported("nan");
    return three_way(x, y);
  }
  if (is_exact_real(ta) || is_exact_real(tb)) {
    auto r = OV_TRY(exact_real_cmp(a, b));
    if (!r) return ScriptError::unsupported("nan");
    return *r;
  }
  if (is_plain_real(ta) && is_plain_real(tb)) {
    const double x = plain_to_double(a), y = plain_to_double(b);
    if (std::isnan(x) || std::isnan(y)) return ScriptError::unsupported("nan");
    return three_way(x, y);
  }
  // compare promises only the sign of its result, hence from_sign.
  if (ta == Tag::Str && tb == Tag::Str) return from_sign(str_view(a).compare(str_view(b)));
  // Both sides must be of the same kind: a List against a Tuple falls through to the type error,
  // as do sets and dicts.
  if ((ta == Tag::List && tb == Tag::List) || (ta == Tag::Tuple && tb == Tag::Tuple)) {
    return order_sequences(a, b, depth);
  }
  return ScriptError::type("'<' not supported");
}

}  // namespace

bool value_eq(const ScriptValue& a, const ScriptValue& b) {
  // Every call starts with a fresh context, so a comparison that gave up does not affect the next
  // one.
  EqContext ctx;
  return eq(a, b, ctx);
}

ScriptResultOf<Ordering> value_order(const ScriptValue& a, const ScriptValue& b) { return order(a, b, 0); }

ScriptResultOf<std::optional<Ordering>> exact_real_cmp(const ScriptValue& a, const ScriptValue& b) {
  using Result = std::optional<Ordering>;
  // Infinities are settled before any conversion to a rational. eq and order call this with a
  // BigInt or Fraction on one side, so at most one side is infinite.
  if (b.is(Tag::Float) && std::isinf(b.as_float())) return Result(b.as_float() > 0 ? Ordering::Less : Ordering::Greater);
  if (a.is(Tag::Float) && std::isinf(a.as_float())) return Result(a.as_float() > 0 ? Ordering::Greater : Ordering::Less);
  // Integer pairs are decided without building rationals.
  if (is_integer_kind(a.tag()) && is_integer_kind(b.tag())) return Result(from_sign(compare_integers(a, b)));
  const std::optional<Rational> x = OV_TRY(exact_real(a));
  const std::optional<Rational> y = OV_TRY(exact_real(b));
  // NaN on either side gives a successful but empty result, which eq reads as unequal and order
  // turns into an error.
  if (!x || !y) return Result();
  return Result(from_sign(cmp(*x, *y)));
}

}  // namespace ov
