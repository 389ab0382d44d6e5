// Methods of Set. Each call works on a snapshot of the items; a method that changes the
// set writes its computed items back at the end, so an error leaves the set unchanged.
// Membership is value_eq throughout, and insertion order is kept.
#include <algorithm>

#include "methods_internal.hpp"
#include "ov/boxes.hpp"
#include "ov/compare.hpp"
#include "ov/text.hpp"

namespace ov::methods {

namespace {

// A linear scan, so the methods built on it cost about the product of the two lengths.
bool contains(const ValueVec& items, const ScriptValue& x) {
  return std::any_of(items.begin(), items.end(), [&](const ScriptValue& item) { return value_eq(item, x); });
}

// Like contains, but gives the position, which one_item_method needs in order to erase.
std::optional<std::size_t> index_of(const ValueVec& items, const ScriptValue& x) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (value_eq(items[i], x)) return i;
  return std::nullopt;
}

// Returns a copy, and the borrow ends with the call. The comparisons that follow therefore run
// with no borrow held on the set.
ScriptResultOf<ValueVec> snapshot(const ScriptValue& set) {
  ListBox& l = list_box(set);
  auto guard = OV_TRY(borrow_read(l.borrow));
  return l.items;
}

// Replaces the whole contents, so items must already be free of duplicates; nothing is checked
// here. It returns None so that the changing methods can return its result directly.
ScriptResult write_back(const ScriptValue& set, ValueVec items) {
  ListBox& l = list_box(set);
  auto guard = OV_TRY(borrow_write(l.borrow));
  l.items = std::move(items);
  return ScriptValue::none();
}

// items is the caller's snapshot, taken by value and grown in place. Because contains sees what
// was just added, repeats inside an argument are dropped: 1, 2 with [3, 2, 3] gives 1, 2, 3.
ValueVec set_union(ValueVec items, const std::vector<ValueVec>& others) {
  for (const ValueVec& other : others)
    for (const ScriptValue& x : other)
      if (!contains(items, x)) items.push_back(x);
  return items;
}

// Items of the snapshot found in every other (keep_found) or in none of them.
ValueVec filter(const ValueVec& items, const std::vector<ValueVec>& others, bool keep_found) {
  ValueVec out;
  for (const ScriptValue& x : items) {
    // With no others the inner loop never runs and every item is kept, so intersection() and
    // difference() without arguments both give a plain copy.
    bool keep = true;
    for (const ValueVec& other : others) {
      // For items 1, 2, 3 and others [2, 3] and [3], keep_found true leaves 3, found in both, and
      // false leaves 1, found in neither.
      if (contains(other, x) != keep_found) {
        keep = false;
        break;
      }
    }
    if (keep) out.push_back(x);
  }
  return out;
}

// The argument here is the item itself, not a collection to iterate. That is why set_method
// branches off to this function before it collects its arguments.
ScriptResult one_item_method(const ScriptValue& set, std::string_view name, Args args) {
  const ScriptValue x = OV_TRY(arg(args, 0, name));
  ValueVec items = OV_TRY(snapshot(set));
  const std::optional<std::size_t> at = index_of(items, x);
  if (name == "add") {
    // An equal item is already there, so the stored one stays and nothing is written.
    if (at) return ScriptValue::none();
    items.push_back(x);
    return write_back(set, std::move(items));
  }
  if (!at) {
    // The key error carries the printed form of the missing item.
    if (name == "remove") return ScriptError::key(value_repr(x));
    return ScriptValue::none();  // discard
  }
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(*at));
  return write_back(set, std::move(items));
}

}  // namespace

ScriptResult set_method(const ScriptValue& set, std::string_view name, Args args) {
  if (name == "add" || name == "remove" || name == "discard") return one_item_method(set, name, args);

  // Every name listed here needs a branch below. The last return has no test of its own, so a
  // listed name without a branch would be answered as isdisjoint.
  static constexpr std::string_view kKnown[] = {
      "pop",   "copy",         "clear",      "union",    "update",      "intersection", "intersection_update",
      "difference", "difference_update", "symmetric_difference", "issubset", "issuperset", "isdisjoint"};
  // Checked before the arguments are collected, so an unknown name is reported as such and not
  // hidden by an argument that fails to iterate.
  if (std::find(std::begin(kKnown), std::end(kKnown), name) == std::end(kKnown)) return lacks("method set.", name);

  // Every argument is collected first, in order; the first that fails ends the call.
  std::vector<ValueVec> others;
  others.reserve(args.size());
  for (const ScriptValue& a : args) others.push_back(OV_TRY(value_iter_collect(a)));
  ValueVec items = OV_TRY(snapshot(set));

  if (name == "pop") {
    // Tested before front(), which needs at least one item.
    if (items.empty()) return ScriptError::key("'pop from an empty set'");
    ScriptValue first = items.front();
    items.erase(items.begin());
    // The shortened set is stored before the item is handed out. If the write fails, the caller
    // gets the error and the set still holds the item.
    OV_TRY(write_back(set, std::move(items)));
    return first;
  }
  if (name == "copy") return value_new_set(std::move(items));
  if (name == "clear") return write_back(set, {});
  if (name == "union") return value_new_set(set_union(std::move(items), others));
  // The same computation as union, but stored in the receiver instead of a new set. The other
  // _update names pair up in the same way.
  if (name == "update") return write_back(set, set_union(std::move(items), others));
  if (name == "intersection") return value_new_set(filter(items, others, true));
  if (name == "intersection_update") return write_back(set, filter(items, others, true));
  if (name == "difference") return value_new_set(filter(items, others, false));
  if (name == "difference_update") return write_back(set, filter(items, others, false));

  // The rest compare with exactly one other collection.
  if (others.empty()) return ScriptError::type(std::string(name) + "() missing an argument");
  const ValueVec& other = others[0];
  if (name == "symmetric_difference") {
    // Starts with the items found only in the set; the loop then adds those found only in other.
    // For 1, 2, 3 and [3, 4, 4] this gives 1, 2, then 4 once.
    ValueVec out = filter(items, {other}, false);
    ValueVec seen;  // other's items without repeats, first kept
    for (const ScriptValue& x : other) {
      if (contains(seen, x)) continue;
      seen.push_back(x);
      if (!contains(items, x)) out.push_back(x);
    }
    return value_new_set(std::move(out));
  }
  // An empty set is a subset of anything, since all_of is true on an empty range.
  if (name == "issubset")
    return ScriptValue::from_bool(std::all_of(items.begin(), items.end(), [&](const auto& x) { return contains(other, x); }));
  // The roles are swapped: each item of other must be in the set, so repeats in other do not
  // affect the answer.
  if (name == "issuperset")
    return ScriptValue::from_bool(std::all_of(other.begin(), other.end(), [&](const auto& x) { return contains(items, x); }));
  // isdisjoint
  return ScriptValue::from_bool(std::none_of(items.begin(), items.end(), [&](const auto& x) { return contains(other, x); }));
}

}  // namespace ov::methods
