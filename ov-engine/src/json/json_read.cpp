// The JSON reader. Numbers keep the text they were written with, object members keep
// their first position (a repeated name takes the later value), strings are checked
// to be UTF-8, and nesting is limited so that no document can exhaust the stack.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>

#include "ov/ascii.hpp"
#include "ov/json.hpp"

namespace ov {
namespace {

// Arrays and objects nested deeper than this are refused rather than followed.
constexpr int kMaxJsonDepth = 512;

// Past this many members an object finds repeated names through a hash set of member
// indices, so that a large object costs linear time rather than quadratic.
constexpr std::size_t kLinearKeyScan = 8;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
using ov::detail::is_ascii_digit;

// Returns -1 for a character that is no hexadecimal digit, which read_hex4 uses to place the fault
// on that character.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes one to four bytes by the size of cp, the lead byte carrying the top bits and each later
// byte six more. U+20AC takes the three-byte form E2 82 AC. It doesn't check cp itself:
// read_string has already refused lone surrogates, and a joined pair can't exceed U+10FFFF.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Length of the well-formed UTF-8 sequence at p (lead byte >= 0x80), or 0 when it is
// malformed, overlong, a surrogate or beyond U+10FFFF.
std::size_t utf8_sequence_length(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = p[0];
  std::size_t n;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  // C0 and C1 are left out because they could only start overlong forms of ASCII; 80 to BF are
  // continuation bytes and can't lead.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    // E0 followed by less than A0 would be an overlong form of a code point below U+0800.
    if (c == 0xE0) lo = 0xA0;
    // ED followed by A0 or more would encode the surrogates U+D800 to U+DFFF.
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    // F0 needs at least 90 to reach U+10000, and F4 at most 8F to stay within U+10FFFF.
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // The length is checked before p[1] is read, so a sequence cut off by the end of the text is
  // never read past.
  if (static_cast<std::size_t>(end - p) < n) return 0;
  if (p[1] < lo || p[1] > hi) return 0;
  for (std::size_t i = 2; i < n; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  }
  return n;
}

// Hash and equality of member indices by their names, for the repeated-name check of
// large objects. The members vector may grow; indices stay valid.
struct MemberNameHash {
  const std::vector<JsonMember>* members;
  std::size_t operator()(std::size_t i) const { return std::hash<std::string>()((*members)[i].first); }
};
struct MemberNameEq {
  const std::vector<JsonMember>* members;
  bool operator()(std::size_t a, std::size_t b) const { return (*members)[a].first == (*members)[b].first; }
};

// A recursive-descent reader with one cursor, p_, that only moves forward. Each read_ method
// starts at the first character of its item, leaves p_ just after it on success, and returns false
// on failure. A false result must be passed straight up, since p_ and the output are then of no
// further use.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  // Exactly one value is accepted, with blanks around it; "1 2" fails at the 2.
  std::variant<JsonValue, JsonError> read_document() {
    JsonValue out;
    skip_blanks();
    if (read_value(out, 0)) {
      skip_blanks();
      if (p_ == end_) return out;
      fail(p_, "unexpected text after the value");
    }
    return error();
  }

 private:
  // Keeps the first fault recorded and returns false, so callers can write return fail(...). The
  // description is held as a bare pointer and must outlive the reader; string literals do.
  bool fail(const char* at, const char* description) {
    if (!error_at_) {
      error_at_ = at;
      description_ = description;
    }
    return false;
  }

  // Line and column (both from 1; the column counts characters) of the fault.
  JsonError error() const {
    JsonError e;
    e.description = description_;
    e.line = 1;
    std::size_t column = 1;
    for (const char* q = begin_; q < error_at_; ++q) {
      const unsigned char c = static_cast<unsigned char>(*q);
      if (c == '\n') {
        ++e.line;
        column = 1;
      } else if ((c & 0xC0) != 0x80) {
        ++column;
      }
    }
    e.column = column;
    return e;
  }

  void skip_blanks() {
    while (p_ < end_ && is_blank(*p_)) ++p_;
  }

  // Blanks must be skipped by the caller. The depth is that of the enclosing container, 0 for the
  // document, and grows only on entering an array or object, so 512 nested containers read and the
  // 513th is refused.
  bool read_value(JsonValue& out, int depth) {
    if (p_ == end_) return fail(p_, "the text ended where a value was expected");
    switch (*p_) {
      case '{': return read_object(out, depth + 1);
      case '[': return read_array(out, depth + 1);
      case '"': {
        std::string s;
        if (!read_string(s)) return false;
        out = JsonValue::string(std::move(s));
        return true;
      }
      case 't': return read_word("true", JsonValue::boolean(true), out);
      case 'f': return read_word("false", JsonValue::boolean(false), out);
      case 'n': return read_word("null", JsonValue::null(), out);
      default:
        if (*p_ == '-' || is_ascii_digit(*p_)) return read_number(out);
        return fail(p_, "a value was expected");
    }
  }

  // Reports a mismatch at the start of the word, so "nul" is faulted at its n. What follows the
  // word is left for the caller to judge: "nullx" fails as unexpected text after the value.
  bool read_word(std::string_view word, JsonValue value, JsonValue& out) {
    const char* start = p_;
    for (char c : word) {
      if (p_ == end_ || *p_ != c) return fail(start, "a value was expected");
      ++p_;
    }
    out = std::move(value);
    return true;
  }

  bool read_digits() {
    if (p_ == end_ || !is_ascii_digit(*p_)) return false;
    while (p_ < end_ && is_ascii_digit(*p_)) ++p_;
    return true;
  }

  // Only checks the grammar and moves past the number; no value is computed, so neither a huge
  // exponent nor a long run of digits fails here.
  bool read_number(JsonValue& out) {
    const char* start = p_;
    if (*p_ == '-') ++p_;
    if (p_ == end_ || !is_ascii_digit(*p_)) return fail(p_, "a digit was expected in the number");
    // A zero must stand alone before the point or exponent: "0.5" and "-0" pass, "01" fails at the
    // 1.
    if (*p_ == '0') {
      ++p_;
      if (p_ < end_ && is_ascii_digit(*p_)) return fail(p_, "a number may not start with a leading zero");
    } else {
      // The result can be ignored because a digit was already seen at p_.
      read_digits();
    }
    if (p_ < end_ && *p_ == '.') {
      ++p_;
      if (!read_digits()) return fail(p_, "a digit was expected after the decimal point");
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!read_digits()) return fail(p_, "a digit was expected in the exponent");
    }
    out = JsonValue::number(std::string(start, p_));
    return true;
  }

  // Expects p_ just after the u. The cursor moves only once all four digits are good, so a fault
  // points at the offending character.
  bool read_hex4(std::uint32_t& cp) {
    if (end_ - p_ < 4) return fail(p_, "four hexadecimal digits were expected after \\u");
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = hex_value(p_[i]);
      if (h < 0) return fail(p_ + i, "four hexadecimal digits were expected after \\u");
      cp = cp * 16 + static_cast<std::uint32_t>(h);
    }
    p_ += 4;
    return true;
  }

  // At the opening quote; leaves p_ after the closing one.
  bool read_string(std::string& out) {
    ++p_;
    for (;;) {
      // Plain characters are not copied one by one: run marks where the unescaped stretch began,
      // and the whole stretch is appended when a quote, an escape, a control character or the end
      // stops the scan.
      const char* run = p_;
      while (p_ < end_) {
        const unsigned char c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20) break;
        if (c < 0x80) {
          ++p_;
          continue;
        }
        const std::size_t n = utf8_sequence_length(reinterpret_cast<const unsigned char*>(p_),
                                                   reinterpret_cast<const unsigned char*>(end_));
        if (n == 0) return fail(p_, "the string is not valid UTF-8");
        p_ += n;
      }
      out.append(run, p_);
      if (p_ == end_) return fail(p_, "the text ended inside a string");
      const char c = *p_;
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c != '\\') return fail(p_, "a control character must be escaped inside a string");
      // Remembers the backslash so that a bad escape or surrogate is reported where the escape
      // begins, not where the reading stopped.
      const char* escape = p_;
      ++p_;
      if (p_ == end_) return fail(p_, "the text ended inside a string");
      switch (*p_++) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          std::uint32_t cp;
          if (!read_hex4(cp)) return false;
          // A low surrogate is valid only as the second half of a pair, which is consumed below;
          // one met here has no partner.
          if (cp >= 0xDC00 && cp <= 0xDFFF) return fail(escape, "a low surrogate without a high one");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
              return fail(escape, "a high surrogate without a low one");
            }
            p_ += 2;
            std::uint32_t low;
            if (!read_hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail(escape, "a high surrogate without a low one");
            // Each half gives ten bits above U+10000. For D83D and DE00 that is 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, cp);
          break;
        }
        default: return fail(escape, "an unknown escape in a string");
      }
    }
  }

  // The empty array is handled apart, so inside the loop a value is required after each comma and
  // "[1,]" fails at the bracket.
  bool read_array(JsonValue& out, int depth) {
    if (depth > kMaxJsonDepth) return fail(p_, "arrays and objects are nested too deeply");
    ++p_;
    JsonArray items;
    skip_blanks();
    if (p_ < end_ && *p_ == ']') {
      ++p_;
      out = JsonValue::array(std::move(items));
      return true;
    }
    for (;;) {
      skip_blanks();
      // The element is created first and read in place; if it fails, the whole items vector is
      // dropped with it.
      items.emplace_back();
      if (!read_value(items.back(), depth)) return false;
      skip_blanks();
      if (p_ == end_) return fail(p_, "the text ended inside an array");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == ']') {
        ++p_;
        out = JsonValue::array(std::move(items));
        return true;
      }
      return fail(p_, "',' or ']' was expected");
    }
  }

  bool read_object(JsonValue& out, int depth) {
    if (depth > kMaxJsonDepth) return fail(p_, "arrays and objects are nested too deeply");
    ++p_;
    JsonObject obj;
    std::vector<JsonMember>& members = obj.members();
    // Holds indices, not names, and stays empty until add_member needs it, so small objects never
    // hash a key. It refers to the members vector inside obj, so obj must not be moved while names
    // is still in use.
    std::unordered_set<std::size_t, MemberNameHash, MemberNameEq> names(0, MemberNameHash{&members},
                                                                          MemberNameEq{&members});
    skip_blanks();
    if (p_ < end_ && *p_ == '}') {
      ++p_;
      out = JsonValue::object(std::move(obj));
      return true;
    }
    for (;;) {
      skip_blanks();
      // Also reached after a comma, so a trailing comma as in {"a":1,} fails for want of a member
      // name.
      if (p_ == end_) return fail(p_, "the text ended inside an object");
      if (*p_ != '"') return fail(p_, "a member name in double quotes was expected");
      std::string key;
      if (!read_string(key)) return false;
      skip_blanks();
      if (p_ == end_) return fail(p_, "the text ended inside an object");
      if (*p_ != ':') return fail(p_, "':' was expected after the member name");
      ++p_;
      skip_blanks();
      JsonValue value;
      if (!read_value(value, depth)) return false;
      add_member(members, names, std::move(key), std::move(value));
      skip_blanks();
      if (p_ == end_) return fail(p_, "the text ended inside an object");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == '}') {
        ++p_;
        out = JsonValue::object(std::move(obj));
        return true;
      }
      return fail(p_, "',' or '}' was expected");
    }
  }

  // A repeated name keeps its first position and takes the later value.
  static void add_member(std::vector<JsonMember>& members,
                         std::unordered_set<std::size_t, MemberNameHash, MemberNameEq>& names, std::string key,
                         JsonValue value) {
    // With fewer than eight members a plain scan finds the repeat. For {"a":1,"b":2,"a":3} the
    // result is a = 3, then b = 2.
    if (members.size() < kLinearKeyScan) {
      for (JsonMember& m : members) {
        if (m.first == key) {
          m.second = std::move(value);
          return;
        }
      }
      members.emplace_back(std::move(key), std::move(value));
      return;
    }
    // First call with eight members or more: the members so far are indexed once. Their names are
    // already distinct, so each index goes in.
    if (names.empty()) {
      for (std::size_t i = 0; i < members.size(); ++i) names.insert(i);
    }
    // The new member must be in the vector before its index is inserted, because the hash and
    // equality read the name through that index.
    members.emplace_back(std::move(key), std::move(value));
    auto [it, inserted] = names.insert(members.size() - 1);
    // On a repeat the set kept the earlier index, so the value moves there and the appended member
    // is removed; no index in the set refers to it.
    if (!inserted) {
      members[*it].second = std::move(members.back().second);
      members.pop_back();
    }
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  const char* error_at_ = nullptr;
  const char* description_ = "";
};

}  // namespace

// The text only has to live for the duration of the call: strings, number texts and the error
// description are copied into the result.
std::variant<JsonValue, JsonError> parse_json_text(std::string_view text) {
  return JsonReader(text).read_document();
}

}  // namespace ov
