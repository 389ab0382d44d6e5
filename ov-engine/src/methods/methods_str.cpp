// Methods of Str. Texts never change: every text result is a new Str. Character classes
// are ICU's Unicode properties (White_Space, Alphabetic, Uppercase, Lowercase).
#include <unicode/uchar.h>

#include <algorithm>

#include "methods_internal.hpp"
#include "ov/boxes.hpp"
#include "ov/compare.hpp"
#include "ov/utf8.hpp"
#include "ov/white_space.hpp"

namespace ov::methods {

namespace {

bool has(char32_t c, UProperty p) { return u_hasBinaryProperty(static_cast<UChar32>(c), p) != 0; }

ScriptError too_long() { return ScriptError::overflow(); }

// left picks the end to trim. Only one of from and to moves, so the final substr serves both
// cases.
ScriptResult strip(const ScriptValue& s, Args args, bool left) {
  const std::string_view text = str_view(s);
  std::size_t from = 0, to = text.size();
  if (args.empty()) {
    if (left) from = strip_left(text, is_white_space);
    else to = strip_right(text, is_white_space);
  } else {
    const std::string_view chars = OV_TRY(str_arg(args, 0));
    // The argument is a set of characters, not a prefix: "xyabc" stripped on the left of "yx"
    // gives "abc". Decoding it first makes a multi-byte character match as a whole and not byte by
    // byte.
    const std::vector<char32_t> set = utf8::decode(chars);
    auto in_set = [&set](char32_t c) { return std::find(set.begin(), set.end(), c) != set.end(); };
    if (left) from = strip_left(text, in_set);
    else to = strip_right(text, in_set);
  }
  return value_new_str(text.substr(from, to - from));
}

ScriptResult center(const ScriptValue& s, Args args) {
  if (args.empty()) return ScriptError::type("width");
  const std::int64_t width = OV_TRY(value_to_i64(args[0]));
  const std::string_view text = str_view(s);
  // The width counts characters, not bytes, so text outside ASCII is padded by what it shows and
  // not by its storage size.
  const auto n = static_cast<std::int64_t>(utf8::count(text));
  if (width <= n) return value_new_str(text);
  const std::int64_t total = width - n;
  // Each space is one byte, so the number of padding characters can be compared with a limit in
  // bytes.
  if (static_cast<std::uint64_t>(total) > kMaxBuiltText - text.size()) return too_long();
  // An odd leftover space goes left only when the width is odd too. Width 5 around 2 characters
  // pads 2 and 1; width 4 around 1 character pads 1 and 2.
  const std::int64_t left = total / 2 + (total & width & 1);
  std::string out;
  out.reserve(text.size() + static_cast<std::size_t>(total));
  out.append(static_cast<std::size_t>(left), ' ');
  out.append(text);
  out.append(static_cast<std::size_t>(total - left), ' ');
  return value_new_owned_str(std::move(out));
}

ScriptResult replace(const ScriptValue& s, Args args) {
  const std::string_view old_text = OV_TRY(str_arg(args, 0));
  const std::string_view new_text = OV_TRY(str_arg(args, 1));
  const std::string_view text = str_view(s);
  std::string out;
  // An empty pattern needs its own path: in the search loop below, pos would never move past a
  // match of length zero.
  if (old_text.empty()) {
    // new before every character and once more at the end.
    const std::size_t inserts = utf8::count(text) + 1;
    // Dividing the room that is left avoids a product that could overflow, and the size test
    // guards against dividing by zero. For "ab" and "-" there are 3 inserts and the result "-a-b-"
    // takes 5 bytes.
    if (new_text.size() != 0 && inserts > (kMaxBuiltText - text.size()) / new_text.size()) return too_long();
    out.reserve(text.size() + inserts * new_text.size());
    out.append(new_text);
    for (std::size_t i = 0; i < text.size();) {
      // Steps over the lead byte; the loop below then takes in its continuation bytes, so nothing
      // is inserted inside a character.
      std::size_t next = i + 1;
      while (next < text.size() && utf8::is_continuation(static_cast<unsigned char>(text[next]))) ++next;
      out.append(text.substr(i, next - i));
      out.append(new_text);
      i = next;
    }
    return value_new_owned_str(std::move(out));
  }
  std::size_t pos = 0;
  // Matches are taken from left to right without overlap, and replaced text is not searched again:
  // "aaa" with "aa" to "b" gives "ba".
  for (std::size_t hit; (hit = bytes::find(text, old_text, pos)) != std::string_view::npos;
       pos = hit + old_text.size()) {
    out.append(text.substr(pos, hit - pos));
    // Tested before the append, so a long replacement is refused before it is copied.
    if (out.size() + new_text.size() > kMaxBuiltText) return too_long();
    out.append(new_text);
  }
  // The rest after the last match, or the whole text when there was none.
  out.append(text.substr(pos));
  return value_new_owned_str(std::move(out));
}

// True when the text is not empty and every character passes.
template <class Pred>
bool all_chars(std::string_view text, Pred pred) {
  // Without this the loop would accept an empty text, while isdigit, isalpha and isspace must
  // answer false for it.
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size();)
    if (!pred(utf8::next(text, i))) return false;
  return true;
}

// At least one Alphabetic character and none with the property `excluded`.
bool cased_test(std::string_view text, UProperty excluded) {
  bool alphabetic = false;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = utf8::next(text, i);
    // Characters without case are let through but do not count as letters. Under isupper, "A1" is
    // true, "Aa" is false, and "12" is false because nothing in it is alphabetic.
    if (has(c, excluded)) return false;
    alphabetic = alphabetic || has(c, UCHAR_ALPHABETIC);
  }
  return alphabetic;
}

// Takes one Str or a Tuple of them. An empty tuple gives false, and an empty suffix matches every
// text.
ScriptResult endswith(const ScriptValue& s, Args args) {
  if (args.empty()) return ScriptError::type("missing argument");
  const std::string_view text = str_view(s);
  auto ends_with = [text](std::string_view suffix) { return text.ends_with(suffix); };
  if (args[0].is(Tag::Str)) return ScriptValue::from_bool(ends_with(str_view(args[0])));
  if (!args[0].is(Tag::Tuple)) return ScriptError::type("a str is required");
  for (const ScriptValue& item : tuple_box(args[0]).items) {
    // Items are checked in order and the first match returns, so an item of another type is an
    // error only if no earlier suffix matched.
    if (!item.is(Tag::Str)) return ScriptError::type("a str is required");
    if (ends_with(str_view(item))) return ScriptValue::from_bool(true);
  }
  return ScriptValue::from_bool(false);
}

ScriptResult translate(const ScriptValue& s, Args args) {
  const std::string_view text = str_view(s);
  // An empty text is answered before the table is read, so neither a missing nor a wrong table is
  // reported for it.
  if (text.empty()) return value_new_str("");
  const ScriptValue table = OV_TRY(arg(args, 0, "translate"));
  if (!table.is(Tag::Dict)) return ScriptError::type("unsupported operand for translate");
  DictBox& d = dict_box(table);
  // Held through the whole loop, because mapped points into d.pairs and a change to the dict could
  // leave it dangling.
  auto guard = OV_TRY(borrow_read(d.borrow));
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t from = i;
    const char32_t c = utf8::next(text, i);
    // The table's keys are code points as integers, so the letter a is looked up as 97.
    const ScriptValue code = ScriptValue::from_int(static_cast<std::int64_t>(c));
    const ScriptValue* mapped = nullptr;
    for (const ValuePair& pair : d.pairs) {
      if (value_eq(pair.first, code)) {
        mapped = &pair.second;
        break;
      }
    }
    if (mapped == nullptr) {
      // A character without an entry is copied as its original bytes, with no need to encode it
      // again.
      out.append(text.substr(from, i - from));
    } else if (mapped->is(Tag::None)) {
      // dropped
    } else if (mapped->is(Tag::Int)) {
      const std::int64_t m = mapped->as_int();
      // Checked while still 64 bits wide, because the cast to char32_t would cut a large value
      // down. Surrogates are refused because UTF-8 cannot encode them.
      if (m < 0 || m > 0x10FFFF || (m >= 0xD800 && m <= 0xDFFF)) return ScriptError::value("chr() arg not in range");
      utf8::append(out, static_cast<char32_t>(m));
    } else if (mapped->is(Tag::Str)) {
      // A Str may hold several characters or none, so the result can be longer or shorter than the
      // text.
      out.append(str_view(*mapped));
    } else {
      return ScriptError::type("character mapping must return integer, None or str");
    }
    // Tested after each character, so the output can pass the limit by at most one replacement
    // before the call stops.
    if (out.size() > kMaxBuiltText) return too_long();
  }
  return value_new_owned_str(std::move(out));
}

}  // namespace

ScriptResult str_method(const ScriptValue& s, std::string_view name, Args args) {
  const std::string_view text = str_view(s);
  if (name == "lstrip") return strip(s, args, true);
  if (name == "rstrip") return strip(s, args, false);
  if (name == "center") return center(s, args);
  if (name == "replace") return replace(s, args);
  // Only ASCII 0 to 9 count; digits of other scripts give false.
  if (name == "isdigit")
    return ScriptValue::from_bool(all_chars(text, [](char32_t c) { return c >= '0' && c <= '9'; }));
  // Works on bytes, since every byte of a non-ASCII character in UTF-8 has its top bit set. Unlike
  // the tests that use all_chars, it is true for an empty text.
  if (name == "isascii")
    return ScriptValue::from_bool(std::all_of(text.begin(), text.end(), [](char b) { return (b & 0x80) == 0; }));
  if (name == "isalpha")
    return ScriptValue::from_bool(all_chars(text, [](char32_t c) { return has(c, UCHAR_ALPHABETIC); }));
  // The property passed is the one to exclude, hence the opposite case: isupper rejects Lowercase
  // and islower rejects Uppercase.
  if (name == "isupper") return ScriptValue::from_bool(cased_test(text, UCHAR_LOWERCASE));
  if (name == "islower") return ScriptValue::from_bool(cased_test(text, UCHAR_UPPERCASE));
  if (name == "isspace") return ScriptValue::from_bool(all_chars(text, is_white_space));
  if (name == "endswith") return endswith(s, args);
  if (name == "translate") return translate(s, args);
  return lacks("str.", name);
}

}  // namespace ov::methods
