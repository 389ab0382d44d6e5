// Iteration over script values, reversed() and enumerate().
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "ov/boxes.hpp"
#include "ov/compare.hpp"

namespace ov {
namespace {

// Byte length of the UTF-8 character whose lead byte is c; a stray byte counts alone,
// so that even a malformed text walks forward and ends.
std::size_t utf8_char_length(unsigned char c) {
  if (c >= 0xF0 && c <= 0xF7) return 4;
  if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
  if (c >= 0xC0) return 2;
  return 1;
}

}  // namespace

ScriptResultOf<ValueVec> value_iter_collect(const ScriptValue& v) {
  switch (v.tag()) {
    case Tag::Str: {
      const std::string_view text = str_view(v);
      ValueVec out;
      out.reserve(text.size());
      for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = std::min(utf8_char_length(static_cast<unsigned char>(text[i])), text.size() - i);
        out.push_back(value_new_str(text.substr(i, n)));
        i += n;
      }
      return out;
    }
    case Tag::List:
    case Tag::Set: {
      auto guard = OV_TRY(borrow_read(list_box(v).borrow));
      (void)guard;
      return list_box(v).items;
    }
    case Tag::Tuple: return tuple_box(v).items;
    case Tag::Dict: {
      auto guard = OV_TRY(borrow_read(dict_box(v).borrow));
      (void)guard;
      ValueVec keys;
      keys.reserve(dict_box(v).pairs.size());
      for (const ValuePair& pair : dict_box(v).pairs) keys.push_back(pair.first);
      return keys;
    }
    default: return ScriptError::type("object is not iterable");
  }
}

ScriptValueIter ScriptValueIter::live(ScriptValue list) {
  ScriptValueIter it;
  it.list_ = std::move(list);
  return it;
}

ScriptValueIter ScriptValueIter::snapshot(ValueVec items) {
  ScriptValueIter it;
  it.items_ = std::move(items);
  return it;
}

ScriptResultOf<ScriptValueIter> value_iter(const ScriptValue& v) {
  if (v.is(Tag::List)) return ScriptValueIter::live(v);
  return ScriptValueIter::snapshot(OV_TRY(value_iter_collect(v)));
}

ScriptValue value_iter_next(ScriptValueIter& it) {
  if (it.list_.is(Tag::List)) {
    // Read anew at every step: items appended by the loop body are visited.
    ListBox& box = list_box(it.list_);
    const std::size_t index = it.cursor_++;
    auto guard = borrow_read(box.borrow);
    if (!guard.ok() || index >= box.items.size()) return ScriptValue::absent();
    return box.items[index];
  }
  if (it.cursor_ >= it.items_.size()) return ScriptValue::absent();
  return std::move(it.items_[it.cursor_++]);
}

ScriptResult builtin_reversed(const ScriptValue& v) {
  ValueVec items = OV_TRY(value_iter_collect(v));
  std::reverse(items.begin(), items.end());
  return value_new_list(std::move(items));
}

ScriptResult builtin_enumerate(const ScriptValue& v, std::int64_t start) {
  ValueVec items = OV_TRY(value_iter_collect(v));
  ValueVec pairs;
  pairs.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Wraps past the 64-bit range rather than overflowing a signed integer.
    const auto index = static_cast<std::int64_t>(static_cast<std::uint64_t>(start) + i);
    pairs.push_back(value_new_tuple({ScriptValue::from_int(index), std::move(items[i])}));
  }
  return value_new_list(std::move(pairs));
}

}  // namespace ov
