// Subscription, item assignment and slicing.
#include "ov/subscript.hpp"

#include <string>

#include "ov/boxes.hpp"
#include "ov/compare.hpp"
#include "ov/regex.hpp"
#include "ov/text.hpp"
#include "ov/utf8.hpp"

namespace ov {

namespace {

// A position from the subscript: negative counts from the end once; Index (no text)
// when still outside 0..n-1.
ScriptResultOf<std::size_t> position(const ScriptValue& subscript, std::size_t n) {
  std::int64_t i = OV_TRY(value_to_i64(subscript));
  if (i < 0) i += static_cast<std::int64_t>(n);
  if (i < 0 || static_cast<std::uint64_t>(i) >= n) return ScriptError::index();
  return static_cast<std::size_t>(i);
}

ScriptResult str_item(const ScriptValue& s, const ScriptValue& subscript) {
  const std::string_view text = str_view(s);
  const std::size_t k = OV_TRY(position(subscript, utf8::count(text)));
  // Walk to the k-th character start; the text is scanned, never decoded into a copy.
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (utf8::is_continuation(static_cast<unsigned char>(text[i]))) continue;
    if (seen++ == k) {
      std::size_t end = i + 1;
      while (end < text.size() && utf8::is_continuation(static_cast<unsigned char>(text[end]))) ++end;
      return value_new_str(text.substr(i, end - i));
    }
  }
  return ScriptError::index();  // unreachable: k < count
}

// Index of the first pair whose key equals `key`, read under a shared borrow.
ScriptResultOf<std::optional<std::size_t>> find_key(DictBox& d, const ScriptValue& key) {
  auto guard = OV_TRY(borrow_read(d.borrow));
  for (std::size_t i = 0; i < d.pairs.size(); ++i)
    if (value_eq(d.pairs[i].first, key)) return std::optional<std::size_t>(i);
  return std::optional<std::size_t>();
}

}  // namespace

ScriptResult value_get_item(const ScriptValue& container, const ScriptValue& subscript) {
  switch (container.tag()) {
    case Tag::Str: return str_item(container, subscript);
    case Tag::List: {
      ListBox& l = list_box(container);
      auto guard = OV_TRY(borrow_read(l.borrow));
      const std::size_t k = OV_TRY(position(subscript, l.items.size()));
      return l.items[k];
    }
    case Tag::Tuple: {
      const TupleBox& t = tuple_box(container);
      const std::size_t k = OV_TRY(position(subscript, t.items.size()));
      return t.items[k];
    }
    case Tag::Dict: {
      DictBox& d = dict_box(container);
      const auto found = OV_TRY(find_key(d, subscript));
      if (!found) return ScriptError::key(value_repr(subscript));
      auto guard = OV_TRY(borrow_read(d.borrow));
      return d.pairs[*found].second;
    }
    case Tag::Match: return match_get_group(match_box(container), subscript);
    default: return ScriptError::type("object is not subscriptable");
  }
}

ScriptStatus value_set_item(const ScriptValue& container, const ScriptValue& key, ScriptValue value) {
  switch (container.tag()) {
    case Tag::List: {
      ListBox& l = list_box(container);
      const std::size_t k = OV_TRY(position(key, l.items.size()));
      auto guard = OV_TRY(borrow_write(l.borrow));
      l.items[k] = std::move(value);
      return Ok{};
    }
    case Tag::Dict: {
      DictBox& d = dict_box(container);
      // The search compares under a shared borrow; only the change takes the exclusive one.
      const auto found = OV_TRY(find_key(d, key));
      auto guard = OV_TRY(borrow_write(d.borrow));
      if (found) d.pairs[*found].second = std::move(value);  // the stored key stays
      else d.pairs.emplace_back(key, std::move(value));
      return Ok{};
    }
    default: return ScriptError::type("object does not support item assignment");
  }
}

namespace {

// Positions start, start + step, ... of a sequence of n items, as the slice rules bound them.
std::vector<std::size_t> slice_positions(std::size_t n, std::optional<std::int64_t> start_opt,
                                         std::optional<std::int64_t> stop_opt, std::int64_t step) {
  const auto len = static_cast<std::int64_t>(n);
  auto adjust = [len](std::int64_t i) { return i < 0 ? i + len : i; };
  auto limit = [](std::int64_t i, std::int64_t lo, std::int64_t hi) { return i < lo ? lo : i > hi ? hi : i; };
  std::vector<std::size_t> out;
  std::int64_t start, stop;
  if (step < 0) {
    start = start_opt ? limit(adjust(*start_opt), -1, len - 1) : len - 1;
    stop = stop_opt ? limit(adjust(*stop_opt), -1, len - 1) : -1;
    for (std::int64_t i = start; i > stop;) {
      out.push_back(static_cast<std::size_t>(i));
      if (__builtin_add_overflow(i, step, &i)) break;
    }
  } else {
    start = start_opt ? limit(adjust(*start_opt), 0, len) : 0;
    stop = stop_opt ? limit(adjust(*stop_opt), 0, len) : len;
    for (std::int64_t i = start; i < stop;) {
      out.push_back(static_cast<std::size_t>(i));
      if (__builtin_add_overflow(i, step, &i)) break;
    }
  }
  return out;
}

}  // namespace

ScriptResult value_slice(const ScriptValue& sequence, std::optional<std::int64_t> start,
                         std::optional<std::int64_t> stop, std::optional<std::int64_t> step) {
  if (sequence.is(Tag::Str)) {
    // The characters are the collected items; cutting the text at character starts gives
    // the same Str without building one Str per character.
    const std::string_view text = str_view(sequence);
    const std::vector<std::size_t> starts = utf8::boundaries(text);
    const std::size_t n = starts.size() - 1;
    if (step && *step == 0) return ScriptError::value("slice step cannot be zero");
    std::string out;
    for (std::size_t k : slice_positions(n, start, stop, step.value_or(1)))
      out.append(text.substr(starts[k], starts[k + 1] - starts[k]));
    return value_new_owned_str(std::move(out));
  }
  ValueVec items = OV_TRY(value_iter_collect(sequence));
  if (step && *step == 0) return ScriptError::value("slice step cannot be zero");
  ValueVec picked;
  for (std::size_t k : slice_positions(items.size(), start, stop, step.value_or(1))) picked.push_back(items[k]);
  if (sequence.is(Tag::Tuple)) return value_new_tuple(std::move(picked));
  return value_new_list(std::move(picked));
}

}  // namespace ov
