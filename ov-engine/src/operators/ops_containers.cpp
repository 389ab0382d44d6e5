// Operators on texts and containers: concatenation, repetition, set difference,
// in-place list addition and membership.
#include <algorithm>
#include <cstring>

#include "containers_ops.hpp"
#include "ov/boxes.hpp"
#include "ov/compare.hpp"
#include "ov/ops.hpp"

namespace ov {

namespace {

// A repetition larger than this many bytes of payload is refused before anything is
// allocated, rather than risking the process on an allocation that cannot succeed.
constexpr std::uint64_t kMaxRepeatBytes = std::uint64_t{1} << 30;

ScriptError repeat_too_large() { return ScriptError::other("MemoryError"); }

bool contains_eq(const ValueVec& items, const ScriptValue& v) {
  return std::any_of(items.begin(), items.end(), [&](const ScriptValue& x) { return value_eq(x, v); });
}

// Any count below 1 gives the empty text, so a negative n is not an error.
ScriptResult repeat_str(const ScriptValue& s, std::int64_t n) {
  // This return also keeps len from being zero in the division below.
  if (n < 1 || s.str_len() == 0) return value_new_str("");
  const std::uint64_t len = s.str_len();
  // Dividing the cap avoids computing len * n, which could overflow. For a 3-byte text the
  // quotient is 357913941, so that many copies pass and one more is refused. The later reserve can
  // then multiply freely.
  if (static_cast<std::uint64_t>(n) > kMaxRepeatBytes / len) return repeat_too_large();
  const std::string_view text = str_view(s);
  std::string out;
  out.reserve(len * static_cast<std::uint64_t>(n));
  for (std::int64_t i = 0; i < n; ++i) out.append(text);
  return value_new_owned_str(std::move(out));
}

ScriptResult repeat_list(const ScriptValue& list, std::int64_t n) {
  ListBox& box = list_box(list);
  // Held until the function returns, since both the size check and the copying read box.items.
  auto guard = OV_TRY(borrow_read(box.borrow));
  (void)guard;
  const std::uint64_t len = box.items.size();
  // Must come before the size check, which divides by len.
  if (n < 1 || len == 0) return value_new_list({});
  // Counts only the ScriptValue slots of the new list, not any storage the items may refer to.
  if (static_cast<std::uint64_t>(n) > kMaxRepeatBytes / (len * sizeof(ScriptValue))) return repeat_too_large();
  ValueVec out;
  out.reserve(len * static_cast<std::uint64_t>(n));
  for (std::int64_t i = 0; i < n; ++i) out.insert(out.end(), box.items.begin(), box.items.end());
  return value_new_list(std::move(out));
}

}  // namespace

// Takes both borrows before the caller reads any item and hands them back as one object, which the
// caller must keep alive while it reads. If the second borrow fails, the error is returned and the
// first guard goes out of scope here.
ScriptResultOf<ReadBorrows> borrow_read_both(ListBox& left, ListBox& right) {
  auto left_guard = OV_TRY(borrow_read(left.borrow));
  auto right_guard = OV_TRY(borrow_read(right.borrow));
  return ReadBorrows{std::move(left_guard), std::move(right_guard)};
}

ScriptResult set_difference(const ScriptValue& a, const ScriptValue& b) {
  ListBox& left = list_box(a);
  ListBox& right = list_box(b);
  auto borrows = OV_TRY(borrow_read_both(left, right));
  (void)borrows;
  ValueVec kept;
  for (const ScriptValue& item : left.items) {
    // The second test drops repeated values, so the result holds no two equal items whatever the
    // left box contains. Items keep the order of the left side: 3, 1, 2 minus 1 gives 3, 2.
    if (contains_eq(right.items, item) || contains_eq(kept, item)) continue;
    kept.push_back(item);
  }
  return value_new_set(std::move(kept));
}

// An empty optional means that this pair is no concatenation, leaving the caller to decide what to
// do next. A failure during a real concatenation comes back as an error inside the optional, so
// the two cases must not be merged.
std::optional<ScriptResult> sequence_concat(const ScriptValue& a, const ScriptValue& b) {
  if (a.tag() != b.tag()) return std::nullopt;
  switch (a.tag()) {
    case Tag::Str: {
      std::string out;
      out.reserve(a.str_len() + b.str_len());
      out.append(str_view(a));
      out.append(str_view(b));
      return ScriptResult(value_new_owned_str(std::move(out)));
    }
    case Tag::List: {
      ListBox& left = list_box(a);
      ListBox& right = list_box(b);
      auto borrows = borrow_read_both(left, right);
      // Wrapped by hand so that a refused borrow is reported as an error and not mistaken for an
      // operand pair without a rule.
      if (!borrows.ok()) return ScriptResult(std::move(borrows).error());
      ValueVec out;
      out.reserve(left.items.size() + right.items.size());
      out.insert(out.end(), left.items.begin(), left.items.end());
      out.insert(out.end(), right.items.begin(), right.items.end());
      return ScriptResult(value_new_list(std::move(out)));
    }
    case Tag::Tuple: {
      const ValueVec& left = tuple_box(a).items;
      const ValueVec& right = tuple_box(b).items;
      ValueVec out;
      out.reserve(left.size() + right.size());
      out.insert(out.end(), left.begin(), left.end());
      out.insert(out.end(), right.begin(), right.end());
      return ScriptResult(value_new_tuple(std::move(out)));
    }
    default: return std::nullopt;
  }
}

// The count may stand on either side, so 3 * "ab" and "ab" * 3 take the same path. As in
// sequence_concat, an empty optional means no rule applies; a Tuple operand ends there too.
std::optional<ScriptResult> sequence_repeat(const ScriptValue& a, const ScriptValue& b) {
  // Only an Int counts as the number of copies: a Bool count is not repeated.
  const ScriptValue* seq = nullptr;
  std::int64_t n = 0;
  if (b.is(Tag::Int) && (a.is(Tag::Str) || a.is(Tag::List))) {
    seq = &a;
    n = b.as_int();
  } else if (a.is(Tag::Int) && (b.is(Tag::Str) || b.is(Tag::List))) {
    seq = &b;
    n = a.as_int();
  } else {
    return std::nullopt;
  }
  return seq->is(Tag::Str) ? repeat_str(*seq, n) : repeat_list(*seq, n);
}

// Only a List target with a List or Tuple on the right is changed in place. Every other pair is
// passed to op_add and target is not assigned here, so the caller must use the returned value in
// both cases.
ScriptResult op_iadd(ScriptValue& target, const ScriptValue& v) {
  if (target.is(Tag::List) && (v.is(Tag::List) || v.is(Tag::Tuple))) {
    // Collected first, so that x += x appends the items x had before.
    ValueVec items = OV_TRY(value_iter_collect(v));
    ListBox& box = list_box(target);
    // Taken only after the collection is complete: in x += x both operands are the same box, and
    // collecting would otherwise read it under an open write borrow.
    auto guard = OV_TRY(borrow_write(box.borrow));
    (void)guard;
    // items is a private collection, so its elements can be moved out. It also keeps the inserted
    // range apart from the vector that is growing.
    box.items.insert(box.items.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    return target;
  }
  return op_add(target, v);
}

// Texts search for a substring, dictionaries look at keys only, and everything else is collected
// and scanned with value_eq.
ScriptResult op_contains(const ScriptValue& container, const ScriptValue& item) {
  switch (container.tag()) {
    case Tag::Str: {
      if (!item.is(Tag::Str)) return ScriptError::type("a str is required");
      // The empty text is found in every text, since find returns 0 for it.
      return ScriptValue::from_bool(str_view(container).find(str_view(item)) != std::string_view::npos);
    }
    case Tag::Dict: {
      DictBox& box = dict_box(container);
      auto guard = OV_TRY(borrow_read(box.borrow));
      (void)guard;
      const bool found = std::any_of(box.pairs.begin(), box.pairs.end(),
                                     [&](const ValuePair& p) { return value_eq(p.first, item); });
      return ScriptValue::from_bool(found);
    }
    default: {
      // The whole container is collected before the first comparison, so an early match does not
      // shorten that part. An error from collecting becomes the result.
      const ValueVec items = OV_TRY(value_iter_collect(container));
      return ScriptValue::from_bool(contains_eq(items, item));
    }
  }
}

}  // namespace ov
