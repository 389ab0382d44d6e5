// The numbers of a solve that are not read as typed, and the one line an answer says
// about them.
#include <charconv>
#include <cstdint>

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

std::string place_text(const NumberPlace& place) {
  const std::string symbol(place.symbol);
  if (place.row != 0) {
    return "entry (" + std::to_string(place.row) + ", " + std::to_string(place.column) + ") of " + symbol;
  }
  if (place.column != 0) return "entry " + std::to_string(place.column) + " of " + symbol;
  return symbol;
}

}  // namespace

void TypedRounding::check_text(std::string_view text, double read, const NumberPlace& place, bool whole) {
  if (!detail::decimal_text_is_exact(text, read)) note(text, read, place, whole);
}

void TypedRounding::check_integer(std::int64_t typed, double read, const NumberPlace& place) {
  if (typed > -kExactIntegerBound && typed < kExactIntegerBound) return;
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, typed);
  (void)ec;  // 24 bytes hold every 64-bit integer
  check_text(std::string_view(buf, static_cast<std::size_t>(end - buf)), read, place);
}

void TypedRounding::note(std::string_view typed, double read, const NumberPlace& place, bool whole) {
  ++count_;
  if (shown_.size() < kShownNumbers) {
    // A whole number input holds a double within 2^53, which an integer holds exactly.
    const std::string read_as = whole ? format_int(static_cast<std::int64_t>(read)) : format_float_repr(read);
    // "at = 1/3 is read as ...": a symbol that reads as a word is a value where it is
    // assigned, so the line speaks of it by the name a question gives it.
    shown_.push_back(place_text(place) + " = " + shown_typed(typed) + std::string(kReadAs) + read_as);
  } else if (placed_.size() < kPlacedNumbers) {
    placed_.push_back(place_text(place));
  }
}

bool TypedRounding::is_line(std::string_view assumption) { return assumption.find(kReadAs) != std::string_view::npos; }

std::string TypedRounding::line() const {
  std::string out;
  for (const std::string& s : shown_) out += (out.empty() ? "" : "; ") + s;
  if (count_ <= shown_.size()) return out;
  const std::size_t more = count_ - shown_.size();
  out += " (" + std::to_string(more) + (more == 1 ? " more number is" : " more numbers are") +
         " not read as typed either: ";
  for (std::size_t k = 0; k < placed_.size(); ++k) out += (k == 0 ? "" : ", ") + placed_[k];
  if (more > placed_.size()) out += ", \u2026";
  return out + ")";
}

}  // namespace ov
