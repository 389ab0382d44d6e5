// Methods of List and Dict. They change the receiver in place, so every holder of the
// same List or Dict sees the change.
#include <algorithm>

#include "methods_internal.hpp"
#include "ov/boxes.hpp"
#include "ov/compare.hpp"
#include "ov/subscript.hpp"

namespace ov::methods {

namespace {

// Position of the first item equal to x, compared under a shared borrow.
ScriptResultOf<std::optional<std::size_t>> find_item(ListBox& l, const ScriptValue& x) {
  // The guard lasts until the function returns, so the shared borrow is over before a caller such
  // as list_method asks for a write borrow to erase the item.
  auto guard = OV_TRY(borrow_read(l.borrow));
  for (std::size_t i = 0; i < l.items.size(); ++i)
    if (value_eq(l.items[i], x)) return std::optional<std::size_t>(i);
  // Not finding the item is a success with an empty optional. The caller decides whether that is
  // an error.
  return std::optional<std::size_t>();
}

// i must be a valid position, as find_item returns it. Later items move down by one, so their
// order is kept.
ScriptStatus erase_at(ListBox& l, std::size_t i) {
  auto guard = OV_TRY(borrow_write(l.borrow));
  l.items.erase(l.items.begin() + static_cast<std::ptrdiff_t>(i));
  return Ok{};
}

ScriptStatus append_all(ListBox& l, ValueVec items) {
  auto guard = OV_TRY(borrow_write(l.borrow));
  l.items.insert(l.items.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
  return Ok{};
}

// Both arguments are read and converted before the write borrow is taken, so a bad argument leaves
// the list untouched.
ScriptResult insert(ListBox& l, Args args) {
  const ScriptValue index_value = OV_TRY(arg(args, 0, "insert"));
  std::int64_t index = OV_TRY(value_to_i64(index_value));
  ScriptValue x = OV_TRY(arg(args, 1, "insert"));
  auto guard = OV_TRY(borrow_write(l.borrow));
  const auto n = static_cast<std::int64_t>(l.items.size());
  // Out-of-range positions are clamped instead of refused. With three items, -1 becomes 2, -10
  // becomes 0 and 10 becomes 3, which appends.
  if (index < 0) index = std::max<std::int64_t>(0, index + n);
  index = std::min(index, n);
  l.items.insert(l.items.begin() + index, std::move(x));
  return ScriptValue::none();
}

// Items of the iterable that are not yet in the list (as it grows), appended in order.
ScriptResult list_update(const ScriptValue& list, Args args) {
  ListBox& l = list_box(list);
  const ScriptValue iterable = OV_TRY(arg(args, 0, "update"));
  const ValueVec items = OV_TRY(value_iter_collect(iterable));
  ValueVec kept = OV_TRY(value_iter_collect(list));  // snapshot of the current items
  // Marks where the old items end and the new ones begin. Updating [1, 2] with [2, 3, 3] makes
  // kept [1, 2, 3] with before = 2, so only the 3 is appended.
  const std::size_t before = kept.size();
  for (const ScriptValue& item : items) {
    const bool present = std::any_of(kept.begin(), kept.end(), [&](const ScriptValue& k) { return value_eq(k, item); });
    // Adding to kept at once makes a repeat later in the iterable count as present.
    if (!present) kept.push_back(item);
  }
  OV_TRY(append_all(l, ValueVec(std::make_move_iterator(kept.begin() + static_cast<std::ptrdiff_t>(before)),
                                std::make_move_iterator(kept.end()))));
  return ScriptValue::none();
}

}  // namespace

ScriptResult list_method(const ScriptValue& list, std::string_view name, Args args) {
  ListBox& l = list_box(list);
  if (name == "append") {
    // The argument is fetched before the borrow, so a missing one is reported without touching the
    // list.
    ScriptValue x = OV_TRY(arg(args, 0, name));
    auto guard = OV_TRY(borrow_write(l.borrow));
    l.items.push_back(std::move(x));
    return ScriptValue::none();
  }
  if (name == "extend") {
    const ScriptValue iterable = OV_TRY(arg(args, 0, name));
    ValueVec items = OV_TRY(value_iter_collect(iterable));  // a snapshot: extending with itself doubles it
    OV_TRY(append_all(l, std::move(items)));
    return ScriptValue::none();
  }
  if (name == "insert") return insert(l, args);
  // The two names differ only when the item is absent: remove fails, discard does nothing. Only
  // the first equal item goes.
  if (name == "remove" || name == "discard") {
    const ScriptValue x = OV_TRY(arg(args, 0, name));
    const auto found = OV_TRY(find_item(l, x));
    if (!found) {
      if (name == "remove") return ScriptError::value("list.remove(x): x not in list");
      return ScriptValue::none();
    }
    // find_item has already given up its read borrow, and nothing between the two calls changes
    // the list, so the position still holds.
    OV_TRY(erase_at(l, *found));
    return ScriptValue::none();
  }
  if (name == "popleft") {
    auto guard = OV_TRY(borrow_write(l.borrow));
    // The test must come before front(), which is undefined on an empty vector.
    if (l.items.empty()) return ScriptError::index();
    ScriptValue first = std::move(l.items.front());
    // Erasing at the front shifts every remaining item, so the cost grows with the length of the
    // list.
    l.items.erase(l.items.begin());
    return first;
  }
  if (name == "reverse") {
    auto guard = OV_TRY(borrow_write(l.borrow));
    std::reverse(l.items.begin(), l.items.end());
    return ScriptValue::none();
  }
  if (name == "update") return list_update(list, args);
  return lacks("method .", name);
}

ScriptResult dict_method(const ScriptValue& dict, std::string_view name, Args args) {
  DictBox& d = dict_box(dict);
  if (name == "values") {
    // The borrow covers the whole walk over the pairs. The result is a new list, so later changes
    // to the dict do not add or remove items in it.
    auto guard = OV_TRY(borrow_read(d.borrow));
    ValueVec values;
    values.reserve(d.pairs.size());
    for (const ValuePair& pair : d.pairs) values.push_back(pair.second);
    return value_new_list(std::move(values));
  }
  if (name == "update") {
    const ScriptValue other = OV_TRY(arg(args, 0, name));
    // Only another Dict is accepted; a list of pairs is refused.
    if (!other.is(Tag::Dict)) return ScriptError::unsupported("dict.update with a non-dict");
    std::vector<ValuePair> pairs;
    {
      // A snapshot of the other's pairs, so that updating a dict with itself is safe.
      DictBox& o = dict_box(other);
      // This guard ends with the block, before value_set_item changes the receiver, which may be
      // the same dict.
      auto guard = OV_TRY(borrow_read(o.borrow));
      pairs = o.pairs;
    }
    // Pairs are set one by one in the other's order. If one fails, the call ends there and the
    // earlier pairs stay set.
    for (ValuePair& pair : pairs) OV_TRY(value_set_item(dict, pair.first, std::move(pair.second)));
    return ScriptValue::none();
  }
  return lacks("method .", name);
}

}  // namespace ov::methods
