// Texts that figures show: labels cut to a length, output and input names taken from
// their declared meanings, capitalised in titles and lower-cased inside sentences, and
// complex numbers. Lengths count Unicode scalar values, never bytes.
#include <unicode/uchar.h>

#include <cmath>

#include "ov/figures.hpp"
#include "ov/text.hpp"
#include "ov/unicode_text.hpp"
#include "ov/utf8.hpp"
#include "ov/white_space.hpp"

namespace ov {

namespace {

// The text's first `keep` characters, less the white space they end in, then `mark`.
std::string cut_with(std::string_view text, std::size_t keep, std::string_view mark) {
  // A byte offset that advances by whole characters, so the cut cannot fall inside a multi-byte
  // one. It stops at the end of a text shorter than `keep`.
  std::size_t end = 0;
  for (std::size_t n = 0; n < keep && end < text.size(); ++n) utf8::next(text, end);
  std::string out(text.substr(0, strip_right(text.substr(0, end), is_white_space)));
  out += mark;
  return out;
}

}  // namespace

// The dots count towards the limit: a 12-character text with a limit of 10 keeps 7 characters plus
// "...". Below a limit of 3 the result is the dots alone.
std::string truncate_label(std::string_view text, std::size_t max_chars) {
  if (utf8::count(text) <= max_chars) return std::string(text);
  return cut_with(text, max_chars >= 3 ? max_chars - 3 : 0, "...");
}

// Like truncate_label, but the mark is a single character, so a limit of 10 keeps 9. At least one
// character of the text is asked for, even with a limit of 0 or 1.
std::string cut_label(std::string_view text, std::size_t max_chars) {
  if (utf8::count(text) <= max_chars) return std::string(text);
  return cut_with(text, max_chars >= 2 ? max_chars - 1 : 1, "\u2026");
}

// The returned pointer refers into `outputs` and lasts no longer than they do. Null stands for a
// series without an index, an unknown symbol, or an index past the entries that have names.
const std::string* entry_symbol(std::span<const FigureOutput> outputs, const SeriesRef& series) {
  if (!series.index) return nullptr;
  const FigureOutput* out = find_output(outputs, series.symbol);
  if (out == nullptr || *series.index >= out->entry_symbols.size()) return nullptr;
  return &out->entry_symbols[*series.index];
}

std::string entry_label(std::span<const FigureOutput> outputs, const SeriesRef& series) {
  if (!series.index) return series.symbol;
  if (const std::string* own = entry_symbol(outputs, series)) return *own;
  // Indexes are stored from 0 and shown from 1, so index 0 of x reads "x[1]".
  return series.symbol + "[" + std::to_string(*series.index + 1) + "]";
}

std::optional<std::string> short_value_text(const JsonValue& value) {
  if (value.is_bool()) return std::string(value.as_bool() ? "yes" : "no");
  // A longer string is refused rather than cut, so callers get either the full value or nothing.
  if (value.is_string() && utf8::count(value.as_string()) <= 48) return value.as_string();
  return std::nullopt;
}

namespace {

// The byte length of the first character of a text.
std::size_t first_char_length(std::string_view text) {
  std::size_t i = 0;
  if (!text.empty()) utf8::next(text, i);
  return i;
}

}  // namespace

// An entry's own symbol wins over the name built from the output's meaning. An output that is not
// found falls back to the bare symbol of the series.
std::string output_label(std::span<const FigureOutput> outputs, const SeriesRef& series) {
  const FigureOutput* out = find_output(outputs, series.symbol);
  std::string label;
  if (const std::string* own = entry_symbol(outputs, series)) {
    label = *own;
  } else {
    const std::string name = out != nullptr ? plain_name(out->meaning, out->symbol) : std::string(series.symbol);
    // The cut comes before the entry number and unit are added, so these survive a long name and
    // the whole label may exceed 48 characters.
    label = truncate_label(sentence_start(name), 48);
    if (series.index) label += ", entry " + std::to_string(*series.index + 1);
  }
  // A unit of "1" is treated as no unit.
  if (out != nullptr && !out->unit.empty() && out->unit != "1") label += " (" + out->unit + ")";
  return label;
}

std::optional<std::string> output_value_text(std::span<const FigureOutput> outputs,
                                             std::optional<std::string_view> symbol) {
  if (!symbol) return std::nullopt;
  const FigureOutput* out = find_output(outputs, *symbol);
  if (out == nullptr) return std::nullopt;
  return short_value_text(out->value);
}

std::string capitalize_first(std::string_view text) {
  const std::size_t n = first_char_length(text);
  if (n == 0) return {};
  std::string out = detail::upper_full(text.substr(0, n));
  out.append(text.substr(n));
  return out;
}

std::string lowercase_first(std::string_view text) {
  const std::size_t n = first_char_length(text);
  if (n == 0) return {};
  std::string out = detail::lower_full(text.substr(0, n));
  out.append(text.substr(n));
  return out;
}

// "Mean value" becomes "mean value", while "DNA mass", "pH" and "X" keep their case because their
// first word is not one capital followed by lower-case letters. A hyphen or digit in that word
// also leaves the text as it was.
std::string lowercase_first_word(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {  // to the start of the first word
    std::size_t next = i;
    if (!is_white_space(utf8::next(text, next))) break;
    i = next;
  }
  // An ordinary capitalised word: one upper-case letter, then lower-case letters only.
  std::size_t letters = 0;
  bool ordinary = true;
  while (i < text.size()) {
    const char32_t c = utf8::next(text, i);
    if (is_white_space(c)) break;
    const bool fits = letters == 0 ? u_isupper(static_cast<UChar32>(c)) : u_islower(static_cast<UChar32>(c));
    if (!fits) ordinary = false;
    ++letters;
  }
  if (!ordinary || letters < 2) return std::string(text);
  return lowercase_first(text);
}

std::string strip_parenthetical(std::string_view text) {
  if (text.empty() || text.back() != ')') return std::string(text);
  // Searches from the end, so only the last group goes: "Mass (dry) (kg)" becomes "Mass (dry)".
  // This takes off the unit that output_label appends.
  const std::size_t open = text.rfind(" (");
  if (open == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, open));
}

std::string varied_input_label(const VariedInput& input) {
  if (input.text_template) return "the number in " + input.name;
  if (input.kind != VariedInput::Kind::Entry) return input.name;
  if (!input.matrix) return input.name + "[" + std::to_string(input.entry_index + 1) + "]";
  // Entries are numbered row by row: index 5 with 3 columns gives row 5 / 3 + 1 = 2 and column 5 %
  // 3 + 1 = 3, shown as "[2,3]". A column count of 0 is read as 1 to avoid dividing by zero.
  const std::uint64_t columns = input.columns == 0 ? 1 : input.columns;
  return input.name + "[" + std::to_string(input.entry_index / columns + 1) + "," +
         std::to_string(input.entry_index % columns + 1) + "]";
}

std::string varied_axis_title(const VariedInput& input) {
  std::string title = truncate_label(capitalize_first(input.label), 52);
  if (!input.unit.empty() && input.unit != "1") title += " (" + input.unit + ")";
  return title;
}

// A plain number counts as a complex one with imaginary part 0. An object needs both parts present
// and finite, otherwise nothing is returned.
std::optional<std::pair<double, double>> complex_from_json(const JsonValue& value) {
  if (value.is_number()) {
    auto x = finite_json_number(value);
    if (!x) return std::nullopt;
    return std::pair{*x, 0.0};
  }
  if (!value.is_object()) return std::nullopt;
  const JsonValue* re = value.find("re");
  const JsonValue* im = value.find("im");
  if (re == nullptr || im == nullptr) return std::nullopt;
  auto r = finite_json_number(*re);
  auto i = finite_json_number(*im);
  if (!r || !i) return std::nullopt;
  return std::pair{*r, *i};
}

std::string complex_text(double re, double im) {
  if (im == 0.0) return format_shown_digits(re, 4);
  // The sign goes into the operator and the magnitude follows it, giving "1 - 2i" rather than "1 +
  // -2i".
  return format_shown_digits(re, 4) + (im < 0 ? " - " : " + ") + format_shown_digits(std::fabs(im), 4) + "i";
}

std::string computed_title(std::string_view name) {
  const std::string cut = truncate_label(name, 70);
  const std::string lower = detail::lower_full(cut);
  // Avoids "The computed the ...": "the mean" becomes "The mean, as computed", while "mean"
  // becomes "The computed mean".
  if (lower.size() >= 4 && lower.compare(0, 4, "the ") == 0) return capitalize_first(cut) + ", as computed";
  return "The computed " + cut;
}

}  // namespace ov
