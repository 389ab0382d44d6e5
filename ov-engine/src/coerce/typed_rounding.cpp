// The numbers of a solve that are not read as typed, and the one line an answer says
// about them.
#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

#include "ov/coerce.hpp"
#include "ov/number_text.hpp"
#include "ov/text.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace {

// A typed number is shown whole up to this many bytes; a longer one is cut short, so
// that a number of hundreds of digits leaves the line readable.
constexpr std::size_t kShownTypedBytes = 40;

// The numbers the line shows with what each is read as, and how many more it places: a
// 2 x 2 matrix is said whole, a larger one without a line that outgrows the page.
constexpr std::size_t kShownNumbers = 4;
constexpr std::size_t kPlacedNumbers = 8;

// What each number of the line is said to be read as; no other assumption says it.
constexpr std::string_view kReadAs = " is read as ";

// Below 10^15 in magnitude an integer is a double and its own shortest decimal.
constexpr std::int64_t kExactIntegerBound = 1000000000000000;

std::string shown_typed(std::string_view typed) {
  std::string_view t = detail::trim_white(typed);
  if (t.size() <= kShownTypedBytes) return std::string(t);
  std::size_t cut = kShownTypedBytes - 1;
  while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
  return std::string(t.substr(0, cut)) + "\u2026";
}

void append_count(std::string& out, std::size_t n) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  (void)ec;  // 24 bytes hold every 64-bit count
  out.append(buf, end);
}

// "entry (1, 2) of A", "entry 3 of v" or "x".
void append_place(std::string& out, std::string_view symbol, std::size_t row, std::size_t column) {
  if (row != 0 || column != 0) {
    out += "entry ";
    if (row != 0) {
      out += '(';
      append_count(out, row);
      out += ", ";
    }
    append_count(out, column);
    if (row != 0) out += ')';
    out += " of ";
  }
  out += symbol;
}

}  // namespace

void TypedRounding::check_text(std::string_view text, double read, const NumberPlace& place, bool whole) {
  // The text a number shown is read as comes from the digits its check forms; one only
  // placed, or a whole one, needs none.
  if (shows_next() && !whole) {
    if (std::optional<std::string> read_as = detail::read_as_unless_exact(text, read)) {
      note_read_as(text, std::move(*read_as), place);
    }
  } else if (!detail::decimal_text_is_exact(text, read)) {
    note(text, read, place, whole);
  }
}

void TypedRounding::check_integer(std::int64_t typed, double read, const NumberPlace& place) {
  if (typed > -kExactIntegerBound && typed < kExactIntegerBound) return;
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, typed);
  (void)ec;  // 24 bytes hold every 64-bit integer
  check_text(std::string_view(buf, static_cast<std::size_t>(end - buf)), read, place);
}

void TypedRounding::note(std::string_view typed, double read, const NumberPlace& place, bool whole) {
  std::string read_as;
  // A whole number input holds a double within 2^53, which an integer holds exactly.
  if (shows_next()) read_as = whole ? format_int(static_cast<std::int64_t>(read)) : format_float_repr(read);
  note_read_as(typed, std::move(read_as), place);
}

bool TypedRounding::shows_next() const { return shown_.size() < kShownNumbers; }

void TypedRounding::note_read_as(std::string_view typed, std::string read_as, const NumberPlace& place) {
  ++count_;
  Place where{std::string(place.symbol), place.row, place.column};
  if (shows_next()) {
    if (shown_.empty()) shown_.reserve(kShownNumbers);
    shown_.push_back(Shown{std::move(where), shown_typed(typed), std::move(read_as)});
  } else if (placed_.size() < kPlacedNumbers) {
    if (placed_.empty()) placed_.reserve(kPlacedNumbers);
    placed_.push_back(std::move(where));
  }
}

bool TypedRounding::is_line(std::string_view assumption) { return assumption.find(kReadAs) != std::string_view::npos; }

std::string TypedRounding::line() const {
  std::string out;
  // Room for each number shown, its place and two 17-digit texts, and for each placed.
  out.reserve(shown_.size() * (2 * kShownTypedBytes + 32) + placed_.size() * 24 + 64);
  for (const Shown& n : shown_) {
    if (!out.empty()) out += "; ";
    append_place(out, n.place.symbol, n.place.row, n.place.column);
    // "at = 1/3 is read as ...": a symbol that reads as a word is a value where it is
    // assigned, so the line speaks of it by the name a question gives it.
    out += " = ";
    out += n.typed;
    out += kReadAs;
    out += n.read_as;
  }
  if (count_ <= shown_.size()) return out;
  const std::size_t more = count_ - shown_.size();
  out += " (";
  append_count(out, more);
  out += more == 1 ? " more number is" : " more numbers are";
  out += " not read as typed either: ";
  for (std::size_t k = 0; k < placed_.size(); ++k) {
    if (k != 0) out += ", ";
    append_place(out, placed_[k].symbol, placed_[k].row, placed_[k].column);
  }
  if (more > placed_.size()) out += ", \u2026";
  out += ")";
  return out;
}

}  // namespace ov
