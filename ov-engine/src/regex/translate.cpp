// The script dialect's pattern syntax, rewritten into what PCRE2 reads the same way.
// Where the two engines differ:
//  - `$` (without multi-line) matches at the end or before one final newline;
//  - `\Z` is the absolute end of the text (PCRE2's `\z`);
//  - a `]` first in a class is a literal, and a `[` inside a class is a literal;
//  - a `{` that does not open a well-formed counted repetition is a literal, and `{,n}`
//    means `{0,n}`.
// Every syntax-relevant character is ASCII, and UTF-8 never reuses ASCII bytes inside a
// multi-byte sequence, so the walk can go byte by byte and copy the rest unchanged.
#include "regex_internal.hpp"
#include "ov/ascii.hpp"

namespace ov::re_detail {

namespace {

using ov::detail::is_ascii_digit;

// When the text at `open` (a `{`) starts a counted repetition, the index of its `}`.
std::optional<std::size_t> quantifier_end(std::string_view p, std::size_t open) {
  const std::size_t close = p.find('}', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view body = p.substr(open + 1, close - open - 1);
  const std::size_t comma = body.find(',');
  auto all_digits = [](std::string_view s) {
    for (char c : s)
      if (!is_ascii_digit(c)) return false;
    return true;
  };
  if (comma == std::string_view::npos) {
    if (body.empty() || !all_digits(body)) return std::nullopt;
    return close;
  }
  const std::string_view lo = body.substr(0, comma);
  const std::string_view hi = body.substr(comma + 1);
  if (lo.empty() && hi.empty()) return std::nullopt;  // "{,}" is literal
  if (!all_digits(lo) || !all_digits(hi)) return std::nullopt;
  return close;
}

}  // namespace

ScriptResultOf<std::string> translate_pattern(std::string_view p, bool multi_line) {
  static constexpr std::string_view kEndGroup = "(?:\\z|(?=\\n\\z))";
  std::string out;
  out.reserve(p.size() + 8);
  bool in_class = false;
  std::size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '\\') {
      if (i + 1 == p.size()) return ScriptError::other("re.error: bad escape (end of pattern)");
      if (!in_class && p[i + 1] == 'Z') {
        out += "\\z";
      } else {
        out += c;
        out += p[i + 1];
      }
      i += 2;
      continue;
    }
    if (in_class) {
      if (c == '[') {
        out += "\\[";
      } else {
        out += c;
        if (c == ']') in_class = false;
      }
      ++i;
      continue;
    }
    switch (c) {
      case '$':
        if (multi_line) out += '$';
        else out += kEndGroup;
        ++i;
        break;
      case '[':
        out += '[';
        ++i;
        if (i < p.size() && p[i] == '^') {
          out += '^';
          ++i;
        }
        if (i < p.size() && p[i] == ']') {
          out += "\\]";
          ++i;
        }
        in_class = true;
        break;
      case '{':
        if (auto close = quantifier_end(p, i)) {
          out += '{';
          if (p[i + 1] == ',') out += '0';
          out.append(p.substr(i + 1, *close - i));
          i = *close + 1;
        } else {
          out += "\\{";
          ++i;
        }
        break;
      case '}':
        out += "\\}";
        ++i;
        break;
      default:
        out += c;
        ++i;
        break;
    }
  }
  return out;
}

}  // namespace ov::re_detail
