// The unit grammar: normalisation, tokens, and the term/factor/atom parser.
//   term   = factor { ("*" | "/") factor }      left to right: m/s*kg is (m/s)*kg
//   factor = atom [ exponent ]                  the exponent binds to its atom: m/s^2
//   atom   = "1" | "(" term ")" | symbol
#include <unicode/uchar.h>

#include <cmath>
#include <string>

#include "dimension_ops.hpp"
#include "unit_table.hpp"
#include "utf8_scan.hpp"
#include "ov/ascii.hpp"
#include "ov/units.hpp"

namespace ov {

namespace {

using units_detail::is_white_space;
using units_detail::next_code_point;

// Counted in code points, after normalisation and trimming, so "²" counts as the two characters of
// "^2".
constexpr std::size_t kMaxUnitLength = 60;

// `whole` is the text as the caller gave it, so the message shows the user's own spelling rather
// than the normalised one.
ScriptError not_a_unit(std::string_view whole) { return ScriptError::value("not a unit: " + std::string(whole)); }

// Besides ASCII letters these are the degree sign, the micro sign, the Greek mu and the capital
// omega. Digits are left out, so "m2" is not a symbol, and "%" is a token of its own in tokenize.
bool is_symbol_char(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 0x00B0 || c == 0x00B5 || c == 0x03BC ||
         c == 0x03A9;
}

using ov::detail::is_ascii_digit;

// Scans the exponent after a "^" starting at `i` (just past the "^"); on success `i` is
// past the exponent. Accepts "-?D+(.D+)?" and "( -?D+ [/ D+] )" with blanks inside the
// parentheses only.
bool scan_exponent(std::string_view s, std::size_t& i) {
  // Decodes without moving; past the end it gives 0, which matches no character tested below.
  auto peek = [&](std::size_t at) -> char32_t {
    if (at >= s.size()) return 0;
    std::size_t j = at;
    return next_code_point(s, j);
  };
  auto advance = [&](std::size_t& at) { next_code_point(s, at); };
  auto skip_ws = [&](std::size_t& at) {
    while (at < s.size() && is_white_space(peek(at))) advance(at);
  };
  auto digits = [&](std::size_t& at) {
    std::size_t start = at;
    while (at < s.size() && is_ascii_digit(peek(at))) ++at;
    return at > start;
  };
  // The scan moves a copy, so a failed scan leaves the caller's `i` where it was.
  std::size_t j = i;
  if (peek(j) == '(') {
    ++j;
    skip_ws(j);
    if (peek(j) == '-') ++j;
    if (!digits(j)) return false;
    std::size_t before_ratio = j;
    skip_ws(j);
    if (peek(j) == '/') {
      ++j;
      skip_ws(j);
      if (!digits(j)) return false;
    } else {
      j = before_ratio;
    }
    skip_ws(j);
    // Only a whole number or a ratio may stand in parentheses: "(1.5)" ends its digits at the
    // point and is refused here.
    if (peek(j) != ')') return false;
    i = j + 1;
    return true;
  }
  if (peek(j) == '-') ++j;
  if (!digits(j)) return false;
  // The point is taken only with a digit behind it. In "m^2." it stays outside the exponent, and
  // tokenize then refuses it.
  if (peek(j) == '.' && is_ascii_digit(peek(j + 1))) {
    ++j;
    digits(j);
  }
  i = j;
  return true;
}

// Splits normalised text into tokens, or gives nothing when a character fits none. Blanks only
// separate: "N m" yields two symbols with no implied product, which parse_unit refuses because the
// second is left over.
std::optional<std::vector<UnitToken>> tokenize(std::string_view s) {
  std::vector<UnitToken> tokens;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t next = i;
    char32_t c = next_code_point(s, next);
    if (is_white_space(c)) {
      i = next;
      continue;
    }
    switch (c) {
      case '(': tokens.push_back({UnitToken::Kind::LParen, "("}); i = next; continue;
      case ')': tokens.push_back({UnitToken::Kind::RParen, ")"}); i = next; continue;
      case '*': tokens.push_back({UnitToken::Kind::Star, "*"}); i = next; continue;
      case '/': tokens.push_back({UnitToken::Kind::Slash, "/"}); i = next; continue;
      case '%': tokens.push_back({UnitToken::Kind::Symbol, "%"}); i = next; continue;
      default: break;
    }
    if (c == '1') {
      if (next < s.size()) {
        std::size_t after = next;
        char32_t d = next_code_point(s, after);
        // The "1" must stand alone, as in "1/s"; "10", "1.5" and "1m" are refused rather than
        // split.
        if (u_isalnum(static_cast<UChar32>(d)) || d == '.' || d == '_') return std::nullopt;
      }
      tokens.push_back({UnitToken::Kind::One, "1"});
      i = next;
      continue;
    }
    if (c == '^') {
      std::size_t end = next;
      if (!scan_exponent(s, end)) return std::nullopt;
      // The token holds the text behind the "^", parentheses and blanks included; exponent_body
      // removes those later.
      tokens.push_back({UnitToken::Kind::Exponent, std::string(s.substr(next, end - next))});
      i = end;
      continue;
    }
    if (is_symbol_char(c)) {
      // The longest run of symbol characters is one token, so "ms" reaches resolve_symbol whole.
      std::size_t end = next;
      while (end < s.size()) {
        std::size_t after = end;
        if (!is_symbol_char(next_code_point(s, after))) break;
        end = after;
      }
      tokens.push_back({UnitToken::Kind::Symbol, std::string(s.substr(i, end - i))});
      i = end;
      continue;
    }
    return std::nullopt;
  }
  return tokens;
}

// The whole symbol is tried before any split, so a unit with its own row wins: "ft" is the foot
// and is not read as "f" and "t".
ScriptResultOf<Unit> resolve_symbol(std::string_view symbol) {
  if (auto base = lookup_base_unit(symbol)) return Unit{base->dims, base->scale, 0.0};
  if (auto special = lookup_special_unit(symbol)) return *special;
  std::size_t first_end = 0;
  // The split is by code point, not by byte, because the micro sign takes two bytes.
  next_code_point(symbol, first_end);
  if (first_end < symbol.size()) {
    if (auto factor = lookup_unit_prefix(symbol.substr(0, first_end))) {
      auto base = lookup_base_unit(symbol.substr(first_end));
      // "km" gives 1e3 * 1. A row that takes no prefix stops "kkg", and special symbols are not
      // searched here, so "kdeg" is unknown too.
      if (base && base->accepts_prefix) return Unit{base->dims, *factor * base->scale, 0.0};
    }
  }
  return ScriptError::value("unknown unit: " + std::string(symbol));
}

// Reads one atom and leaves `pos` behind it. A parenthesis goes back to parse_unit_term, so the
// three parse functions recurse into each other; the length limit in parse_unit bounds how deep.
ScriptResultOf<Unit> parse_unit_atom(const std::vector<UnitToken>& tokens, std::size_t& pos, std::string_view whole) {
  if (pos >= tokens.size()) return not_a_unit(whole);
  const UnitToken& tok = tokens[pos];
  switch (tok.kind) {
    case UnitToken::Kind::One:
      ++pos;
      return Unit{};
    case UnitToken::Kind::Symbol:
      ++pos;
      return resolve_symbol(tok.text);
    case UnitToken::Kind::LParen: {
      ++pos;
      Unit inner = OV_TRY(parse_unit_term(tokens, pos, whole));
      // The inner term stops at the first token it cannot use, which must be the closing
      // parenthesis.
      if (pos >= tokens.size() || tokens[pos].kind != UnitToken::Kind::RParen) {
        return ScriptError::value("unbalanced parenthesis");
      }
      ++pos;
      return inner;
    }
    default:
      return not_a_unit(whole);
  }
}

// The exponent text without surrounding blanks and parentheses and without inner blanks.
std::string exponent_body(std::string_view text) {
  // "( -1 / 2 )" becomes "-1/2", the form parse_rational_text reads.
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    char32_t c = next_code_point(text, i);
    if (c == '(' || c == ')' || is_white_space(c)) continue;
    out.append(text.substr(start, i - start));
  }
  return out;
}

}  // namespace

// Rewrites typographic characters as the ASCII the tokenizer knows: "m²" becomes "m^2", both dot
// operators become "*", and the minus sign U+2212 becomes "-". Other characters pass through.
std::string normalize_unit_char(char32_t c) {
  switch (c) {
    case 0x00B2: return "^2";
    case 0x00B3: return "^3";
    case 0x00B7:
    case 0x22C5: return "*";
    case 0x2212: return "-";
    default: {
      std::string out;
      units_detail::append_utf8(out, c);
      return out;
    }
  }
}

ScriptResultOf<Unit> parse_unit_factor(const std::vector<UnitToken>& tokens, std::size_t& pos,
                                       std::string_view whole) {
  Unit u = OV_TRY(parse_unit_atom(tokens, pos, whole));
  // At most one exponent is taken per atom; in "m^2^3" the second stays unread and parse_unit
  // refuses the text.
  if (pos >= tokens.size() || tokens[pos].kind != UnitToken::Kind::Exponent) return u;
  auto power = parse_rational_text(exponent_body(tokens[pos].text));
  ++pos;
  if (!power) return not_a_unit(whole);
  // A scale with a shifted zero has no meaningful power, so even "degC^1" is refused.
  if (u.offset != 0.0) return ScriptError::value("an offset unit cannot be raised to a power");
  auto dims = scale_dimensions(u.dims, *power);
  if (!dims) return not_a_unit(whole);
  u.dims = *dims;
  // The scale is raised along with the dimensions: "km^2" has scale 1000^2 = 1e6 and length
  // exponent 2.
  u.scale = std::pow(u.scale, static_cast<double>(power->num) / static_cast<double>(power->den));
  return u;
}

ScriptResultOf<Unit> parse_unit_term(const std::vector<UnitToken>& tokens, std::size_t& pos,
                                     std::string_view whole) {
  Unit u = OV_TRY(parse_unit_factor(tokens, pos, whole));
  while (pos < tokens.size() &&
         (tokens[pos].kind == UnitToken::Kind::Star || tokens[pos].kind == UnitToken::Kind::Slash)) {
    const bool divide = tokens[pos].kind == UnitToken::Kind::Slash;
    ++pos;
    Unit v = OV_TRY(parse_unit_factor(tokens, pos, whole));
    // The test sits inside the loop, so "degC" alone passes while "J/degC" is refused; "J/K" is
    // accepted.
    if (u.offset != 0.0 || v.offset != 0.0) {
      return ScriptError::value("an offset unit cannot be combined with another unit");
    }
    auto dims = combine_dimensions(u.dims, v.dims, divide);
    if (!dims) return not_a_unit(whole);
    u.dims = *dims;
    // "km/h" gives 1000 / 3600, about 0.2778 metres per second.
    u.scale = divide ? u.scale / v.scale : u.scale * v.scale;
  }
  return u;
}

ScriptResultOf<Unit> parse_unit(std::string_view text) {
  std::string normalized;
  normalized.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    char32_t c = next_code_point(text, i);
    // A malformed sequence keeps its own bytes, so that it is refused as it stands.
    if (c == 0xFFFD) normalized.append(text.substr(start, i - start));
    else normalized += normalize_unit_char(c);
  }
  // "**" is the power sign as well; scanning left to right, each pair becomes one "^".
  std::string powers;
  powers.reserve(normalized.size());
  for (std::size_t i = 0; i < normalized.size(); ++i) {
    if (normalized[i] == '*' && i + 1 < normalized.size() && normalized[i + 1] == '*') {
      powers += '^';
      ++i;
    } else {
      powers += normalized[i];
    }
  }
  normalized = std::move(powers);

  // `trimmed` points into `normalized`, which must stay unchanged until tokenize has copied the
  // pieces into its tokens.
  std::string_view trimmed = detail::trim_white(normalized);
  if (trimmed.empty() || detail::count_scalars(trimmed) > kMaxUnitLength) {
    return ScriptError::value("empty or oversized unit");
  }
  auto tokens = tokenize(trimmed);
  if (!tokens) return not_a_unit(text);
  std::size_t pos = 0;
  Unit u = OV_TRY(parse_unit_term(*tokens, pos, text));
  // Tokens left after a complete term, such as the ")" in "m)", make the whole text invalid.
  if (pos != tokens->size()) return not_a_unit(text);
  return u;
}

}  // namespace ov
