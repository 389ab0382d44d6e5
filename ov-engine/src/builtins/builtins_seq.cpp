// len, zip, sorted, min and max, set, the call of a function value and the substring test.
#include <algorithm>

#include "stable_sort.hpp"
#include "ov/boxes.hpp"
#include "ov/builtins.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"
#include "ov/utf8.hpp"

namespace ov {

namespace {

// Sequence builtins for script values. A builtin that takes an iterable gathers it whole with
// value_iter_collect, works on that vector by index, and returns a new container or one of the
// items. Failures travel as return values: OV_TRY leaves the function at the first one, so no
// partial result gets out. The key variants pass through call_key to call_function_value, which
// runs the closure.
ScriptError not_callable() { return ScriptError::type("object is not callable"); }
ScriptError empty_sequence() { return ScriptError::value("min() arg is an empty sequence"); }

// op_lt answers with a script value, so value_is_true reduces it to a bool; an error from the
// comparison is passed on instead.
ScriptResultOf<bool> less_than(const ScriptValue& a, const ScriptValue& b) {
  const ScriptValue r = OV_TRY(op_lt(a, b));
  return value_is_true(r);
}

ScriptResult call_key(const ScriptValue& key, const ScriptValue& item) {
  if (!key.is(Tag::Function)) return not_callable();
  // The one-element span points at item itself, so item must stay alive until the call returns.
  return call_function_value(key, std::span<const ScriptValue>(&item, 1));
}

}  // namespace

ScriptResult builtin_len(const ScriptValue& x) {
  switch (x.tag()) {
    case Tag::Str: return ScriptValue::from_int(static_cast<std::int64_t>(utf8::count(str_view(x))));
    case Tag::List:
    case Tag::Tuple:
    case Tag::Dict:
    case Tag::Set: return ScriptValue::from_int(static_cast<std::int64_t>(container_size(x)));
    default: return ScriptError::type("object has no len()");
  }
}

ScriptResult builtin_zip(std::span<const ScriptValue> iterables) {
  std::vector<ValueVec> columns;
  columns.reserve(iterables.size());
  for (const ScriptValue& it : iterables) columns.push_back(OV_TRY(value_iter_collect(it)));
  // With no iterables there is no columns[0] to read below, so the empty list is returned here.
  if (columns.empty()) return value_new_list({});
  // The shortest column sets the number of rows: lengths 3 and 2 give 2 rows, which keeps c[i] in
  // range for every column. The longer iterables have still been consumed to their end.
  std::size_t n = columns[0].size();
  for (const ValueVec& c : columns) n = std::min(n, c.size());
  ValueVec rows;
  rows.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    ValueVec row;
    row.reserve(columns.size());
    for (const ValueVec& c : columns) row.push_back(c[i]);
    rows.push_back(value_new_tuple(std::move(row)));
  }
  return value_new_list(std::move(rows));
}

ScriptResult builtin_sorted(const ScriptValue& iterable, bool reverse) {
  ValueVec items = OV_TRY(value_iter_collect(iterable));
  std::optional<ScriptError> error;
  // The sort has no error return of its own, so a failed comparison is left in error. It must be
  // checked before items is used, as the order then means nothing.
  sort_values_stable(items, &error);
  if (error) return std::move(*error);
  // Reversing the whole sorted list also swaps equal items (1 and 1.0).
  if (reverse) std::reverse(items.begin(), items.end());
  return value_new_list(std::move(items));
}

ScriptResult builtin_sorted_key(const ScriptValue& iterable, const ScriptValue& key, bool reverse) {
  const ValueVec items = OV_TRY(value_iter_collect(iterable));
  std::vector<ValuePair> keyed;  // (key, item)
  keyed.reserve(items.size());
  // The key function runs once per item, in input order and before any sorting; the comparisons
  // reuse the stored keys.
  for (const ScriptValue& item : items) keyed.emplace_back(OV_TRY(call_key(key, item)), item);
  // With reverse the comparison itself is turned, so equal keys keep their input order.
  const Ordering wanted = reverse ? Ordering::Greater : Ordering::Less;
  std::optional<ScriptError> error;
  stable_sort_by(keyed, [&](const ValuePair& a, const ValuePair& b) {
    return value_order_is(a.first, b.first, wanted, &error);
  });
  if (error) return std::move(*error);
  ValueVec out;
  out.reserve(keyed.size());
  for (ValuePair& pair : keyed) out.push_back(std::move(pair.second));
  return value_new_list(std::move(out));
}

ScriptResult builtin_min_max(std::span<const ScriptValue> values, bool is_max) {
  ValueVec candidates;
  // A single value is the iterable to search, while several are the candidates themselves: ([3,
  // 1]) and (3, 1) both compare 3 with 1.
  if (values.size() == 1) candidates = OV_TRY(value_iter_collect(values[0]));
  else candidates.assign(values.begin(), values.end());
  if (candidates.empty()) return empty_sequence();
  std::size_t best = 0;
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    // Strictly better only: ties keep the first, and a NaN neither wins nor loses.
    const bool better = is_max ? OV_TRY(less_than(candidates[best], candidates[i]))
                               : OV_TRY(less_than(candidates[i], candidates[best]));
    if (better) best = i;
  }
  return candidates[best];
}

ScriptResult builtin_min_max_key(const ScriptValue& iterable, const ScriptValue& key, bool is_max) {
  const ValueVec items = OV_TRY(value_iter_collect(iterable));
  if (items.empty()) return empty_sequence();
  // Emptiness is tested first, so an empty iterable reports that even when key is no function.
  if (!key.is(Tag::Function)) return not_callable();
  std::size_t best = 0;
  // The winner's key is kept beside its index, so the key function is called once per item. For
  // max with keys 2, 5, 5, best moves to index 1 and stays there, since 5 < 5 is false.
  ScriptValue best_key = OV_TRY(call_key(key, items[0]));
  for (std::size_t i = 1; i < items.size(); ++i) {
    ScriptValue k = OV_TRY(call_key(key, items[i]));
    const bool better = is_max ? OV_TRY(less_than(best_key, k)) : OV_TRY(less_than(k, best_key));
    if (better) {
      best = i;
      best_key = std::move(k);
    }
  }
  return items[best];
}

ScriptResult builtin_set(const ScriptValue& iterable) {
  const ValueVec items = OV_TRY(value_iter_collect(iterable));
  ValueVec kept;
  for (const ScriptValue& item : items) {
    // Each item is compared with all those kept so far, so the first of several equal items stays
    // and the cost grows with the square of the distinct count.
    const bool seen = std::any_of(kept.begin(), kept.end(), [&](const ScriptValue& k) { return value_eq(k, item); });
    if (!seen) kept.push_back(item);
  }
  return value_new_set(std::move(kept));
}

ScriptResult call_function_value(const ScriptValue& f, std::span<const ScriptValue> args) {
  if (!f.is(Tag::Function)) return not_callable();
  // The tag test above must come first: box_as reads the box as a closure.
  return f.box_as<ScriptClosure>().call(args);
}

bool str_contains(std::string_view needle, std::string_view text) {
  return bytes::find(text, needle) != std::string_view::npos;
}

std::string replace_char_in_str(std::string_view text, char32_t c, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    // utf8::next moves i past the character it decodes, which is why the loop header has no
    // increment. The bytes from start to i are then that whole character, copied unchanged when it
    // is not c.
    if (utf8::next(text, i) == c) out.append(replacement);
    else out.append(text.substr(start, i - start));
  }
  return out;
}

}  // namespace ov
