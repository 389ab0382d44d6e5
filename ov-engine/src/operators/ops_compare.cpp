// The comparisons < and <=: subsets for Sets, doubles when a Float takes part, and the
// general order of values otherwise. (> and >= do not exist; == is value_eq.)
#include <algorithm>

#include "containers_ops.hpp"
#include "handoff.hpp"
#include "numeric.hpp"
#include "ov/boxes.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"

namespace ov {

using namespace numeric;

namespace {

// Holds for Bool, Int and Float only. A BigInt or Fraction against a Float fails this test and
// goes to value_order, so it is not first turned into a double here.
bool is_float_compare_kind(Tag t) { return is_small_int(t) || t == Tag::Float; }

// Every item of a is value_eq to some item of b.
ScriptResultOf<bool> is_subset(const ScriptValue& a, const ScriptValue& b) {
  ListBox& left = list_box(a);
  ListBox& right = list_box(b);
  // Both borrows last until the function returns, so they cover the whole scan and not just the
  // lookup of the boxes.
  auto borrows = OV_TRY(borrow_read_both(left, right));
  (void)borrows;
  // A pairwise scan with no hashing, so the cost grows with the product of the two sizes. An empty
  // a is a subset of anything.
  return std::all_of(left.items.begin(), left.items.end(), [&](const ScriptValue& x) {
    return std::any_of(right.items.begin(), right.items.end(), [&](const ScriptValue& y) { return value_eq(x, y); });
  });
}

[[gnu::noinline]] ScriptResult lt_rules(const ScriptValue& a, const ScriptValue& b) {
  const Tag ta = a.tag(), tb = b.tag();
  if (ta == Tag::Set || tb == Tag::Set) {
    if (ta != tb) return unsupported_operand("<");
    const bool forward = OV_TRY(is_subset(a, b));
    if (!forward) return ScriptValue::from_bool(false);
    // A proper subset needs the reverse inclusion to fail: {1} < {1, 2} is true, while {1, 2} <
    // {1, 2} has both inclusions and is false.
    const bool backward = OV_TRY(is_subset(b, a));
    return ScriptValue::from_bool(!backward);
  }
  if (ta == Tag::Mpf || tb == Tag::Mpf) [[unlikely]] {
    // An empty answer is not an error: the pair then goes on to the rules below.
    if (auto r = handoff::less_than(a, b)) return std::move(*r);
  }
  // Two small integers, such as a Bool and an Int, fail the last test and reach value_order.
  if (is_float_compare_kind(ta) && is_float_compare_kind(tb) && (ta == Tag::Float || tb == Tag::Float)) {
    const double x = OV_TRY(value_to_float(a));
    const double y = OV_TRY(value_to_float(b));
    // With a NaN on either side this is false, as is the <= in le_rules, so neither operator can
    // be computed by negating the other.
    return ScriptValue::from_bool(x < y);
  }
  const Ordering order = OV_TRY(value_order(a, b));
  return ScriptValue::from_bool(order == Ordering::Less);
}

[[gnu::noinline]] ScriptResult le_rules(const ScriptValue& a, const ScriptValue& b) {
  const Tag ta = a.tag(), tb = b.tag();
  if (ta == Tag::Set || tb == Tag::Set) {
    if (ta != tb) return unsupported_operand("<=");
    return ScriptValue::from_bool(OV_TRY(is_subset(a, b)));
  }
  // An Mpf compares here through its nearest double, unlike with <.
  auto kind = [](Tag t) { return is_float_compare_kind(t) || t == Tag::Mpf; };
  auto inexact = [](Tag t) { return t == Tag::Float || t == Tag::Mpf; };
  if (kind(ta) && kind(tb) && (inexact(ta) || inexact(tb))) {
    const double x = OV_TRY(value_to_float(a));
    const double y = OV_TRY(value_to_float(b));
    return ScriptValue::from_bool(x <= y);
  }
  const Ordering order = OV_TRY(value_order(a, b));
  return ScriptValue::from_bool(order != Ordering::Greater);
}

}  // namespace

// The step is charged before anything is compared, so even the two fast paths count against the
// work limit. They answer equal-tag Int and Float pairs without entering lt_rules.
ScriptResult op_lt(const ScriptValue& a, const ScriptValue& b) {
  if (charge_step_fails()) [[unlikely]] return detail::work_limit_error();
  if (a.is(Tag::Int) && b.is(Tag::Int)) return ScriptValue::from_bool(a.as_int() < b.as_int());
  if (a.is(Tag::Float) && b.is(Tag::Float)) return ScriptValue::from_bool(a.as_float() < b.as_float());
  return lt_rules(a, b);
}

ScriptResult op_le(const ScriptValue& a, const ScriptValue& b) {
  if (charge_step_fails()) [[unlikely]] return detail::work_limit_error();
  if (a.is(Tag::Int) && b.is(Tag::Int)) return ScriptValue::from_bool(a.as_int() <= b.as_int());
  if (a.is(Tag::Float) && b.is(Tag::Float)) return ScriptValue::from_bool(a.as_float() <= b.as_float());
  return le_rules(a, b);
}

}  // namespace ov
