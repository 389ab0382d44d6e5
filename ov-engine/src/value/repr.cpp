// repr and str of script values.
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "nesting.hpp"
#include "ov/boxes.hpp"
#include "ov/mpf.hpp"
#include "ov/regex.hpp"
#include "ov/sym_value.hpp"
#include "ov/text.hpp"

namespace ov {
namespace {

// The containers being printed, outermost first. A container met again while it is
// open is part of a cycle and prints as "[...]", "(...)" or "{...}"; so does anything
// past the nesting limit. This keeps a self-containing value linear in its size.
struct ReprContext {
  // repr_container pushes a box before printing its contents and pops it afterwards, so siblings
  // that share a box both print in full.
  std::vector<const Box*> open;
};

void repr_into(std::string& out, const ScriptValue& v, ReprContext& ctx);

// Compares addresses, not contents: an equal but separate list is not a cycle. The scan stays
// short, since repr_container stops pushing at kMaxValueNesting entries.
bool is_open(const ReprContext& ctx, const Box* box) {
  for (const Box* b : ctx.open) {
    if (b == box) return true;
  }
  return false;
}

// Writes the items and separators only; the brackets, and the comma of a one-item tuple, are up to
// repr_container.
void repr_sequence(std::string& out, const ValueVec& items, ReprContext& ctx) {
  bool first = true;
  for (const ScriptValue& item : items) {
    if (!first) out += ", ";
    first = false;
    repr_into(out, item, ctx);
  }
}

// Component of a complex number: "nan", "inf", or the float text without a final ".0".
std::string complex_component(double x) {
  // Handled before formatting so that the sign bit of a NaN never shows.
  if (std::isnan(x)) return "nan";
  std::string s = format_float_repr(x);
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

// 1 and 2 print as "(1+2j)", and a real part of positive zero with 2 as "2j".
std::string complex_repr(Complex c) {
  const std::string im = complex_component(c.im);
  std::uint64_t re_bits;
  // Looks at the bits because -0.0 == 0.0 holds: a negative zero real part must keep the bracketed
  // form. memcpy is the defined way to read them.
  std::memcpy(&re_bits, &c.re, sizeof re_bits);
  if (re_bits == 0) return im + "j";  // positive zero real part: imaginary alone
  std::string out = "(";
  out += complex_component(c.re);
  // A negative imaginary part brings its own minus sign; the rest, NaN included, need a plus, as
  // in "(1+nanj)".
  if (im[0] != '-') out.push_back('+');
  out += im;
  out += "j)";
  return out;
}

// A list holding 1 and itself prints as "[1, [...]]". The ways out that print the cut-off mark all
// come before the push, which keeps pushes and pops paired.
void repr_container(std::string& out, const ScriptValue& v, ReprContext& ctx) {
  const Tag tag = v.tag();
  const char* cut = tag == Tag::List ? "[...]" : tag == Tag::Tuple ? "(...)" : "{...}";
  const Box* box = v.box();
  if (is_open(ctx, box) || ctx.open.size() >= static_cast<std::size_t>(kMaxValueNesting)) {
    out += cut;
    return;
  }
  // A container being changed right now cannot be read; it prints as cut off too.
  BorrowState* state = tag == Tag::Dict   ? &dict_box(v).borrow
                       : tag == Tag::Tuple ? nullptr
                                           : &list_box(v).borrow;
  // Lives to the end of the function, so the read borrow covers the whole walk over the items,
  // nested calls included.
  std::optional<ScriptResultOf<BorrowGuard>> guard;
  if (state) {
    guard.emplace(borrow_read(*state));
    if (!guard->ok()) {
      out += cut;
      return;
    }
  }
  ctx.open.push_back(box);
  switch (tag) {
    case Tag::List:
      out.push_back('[');
      repr_sequence(out, list_box(v).items, ctx);
      out.push_back(']');
      break;
    case Tag::Tuple: {
      const ValueVec& items = tuple_box(v).items;
      out.push_back('(');
      repr_sequence(out, items, ctx);
      // Without the comma, a tuple of just 1 would read as "(1)", a bracketed number.
      if (items.size() == 1) out.push_back(',');
      out.push_back(')');
      break;
    }
    case Tag::Set:
      // "{}" is what an empty dict prints, so an empty set needs its own spelling.
      if (list_box(v).items.empty()) {
        out += "set()";
        break;
      }
      out.push_back('{');
      repr_sequence(out, list_box(v).items, ctx);
      out.push_back('}');
      break;
    default: {  // Dict
      out.push_back('{');
      bool first = true;
      for (const ValuePair& pair : dict_box(v).pairs) {
        if (!first) out += ", ";
        first = false;
        repr_into(out, pair.first, ctx);
        out += ": ";
        repr_into(out, pair.second, ctx);
      }
      out.push_back('}');
    }
  }
  ctx.open.pop_back();
}

// Appends to one shared string all the way down instead of building and joining a string per
// level.
void repr_into(std::string& out, const ScriptValue& v, ReprContext& ctx) {
  switch (v.tag()) {
    case Tag::Bool: out += v.as_bool() ? "True" : "False"; return;
    case Tag::Int: out += format_int(v.as_int()); return;
    case Tag::BigInt: {
      auto text = format_big_int(bigint_of(v));
      // This function has no way to report an error, so an integer past the digit limit prints as
      // a placeholder with its bit length. format_value_plain returns the error instead when such
      // an integer is the value itself.
      if (text.ok()) out += text.value();
      else out += "<int of " + std::to_string(exact_int_bit_length(bigint_of(v))) + " bits>";
      return;
    }
    case Tag::Float: out += format_float_repr(v.as_float()); return;
    case Tag::Complex: out += complex_repr(v.as_complex()); return;
    case Tag::Fraction: {
      const Rational& r = fraction_of(v);
      out += "Fraction(" + exact_int_decimal(r.get_num()) + ", " + exact_int_decimal(r.get_den()) + ")";
      return;
    }
    case Tag::Str: out += repr_str(str_view(v)); return;
    case Tag::List:
    case Tag::Tuple:
    case Tag::Dict:
    case Tag::Set: repr_container(out, v, ctx); return;
    case Tag::Function: out += "<function>"; return;
    case Tag::Pattern: out += "re.compile(" + repr_str(pattern_box(v).text) + ")"; return;
    case Tag::Match: {
      const MatchBox& m = match_box(v);
      const auto [start, end] = match_char_span(m, 0);
      const ScriptValue text = match_group_value(m, 0);
      out += "<re.Match object; span=(" + std::to_string(start) + ", " + std::to_string(end) + "), match=";
      // If group 0 does not come back as a string, an empty one is quoted, so the match part is
      // never left blank.
      out += repr_str(text.is(Tag::Str) ? str_view(text) : std::string_view());
      out += '>';
      return;
    }
    // Goes through a double, so digits beyond double precision do not appear.
    case Tag::Mpf: out += "mpf('" + format_float_repr(mpf_to_f64(mpf_of(v))) + "')"; return;
    case Tag::Expr:
    case Tag::Poly: out += sym_value_repr(v); return;
    default: out += "None"; return;  // None, and kinds whose own modules print them
  }
}

}  // namespace

std::string value_repr(const ScriptValue& v) {
  std::string out;
  ReprContext ctx;
  repr_into(out, v, ctx);
  return out;
}

// Differs from repr only for a string or Fraction at the top level. Inside a container the repr
// form stays: a list holding the string a gives "['a']", quotes included.
std::string value_to_str(const ScriptValue& v) {
  switch (v.tag()) {
    case Tag::Str: return std::string(str_view(v));
    case Tag::Fraction: {
      const Rational& r = fraction_of(v);
      // A whole value drops its denominator: 4/1 gives "4", and 1/2 gives "1/2".
      if (r.get_den() == 1) return exact_int_decimal(r.get_num());
      return exact_int_decimal(r.get_num()) + "/" + exact_int_decimal(r.get_den());
    }
    default: return value_repr(v);
  }
}

// Every item starts with an empty context, so the nesting limit counts afresh for each.
std::vector<std::string> repr_items(std::span<const ScriptValue> items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const ScriptValue& item : items) out.push_back(value_repr(item));
  return out;
}

std::string repr_str(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const bool has_single = text.find('\'') != std::string_view::npos;
  const bool has_double = text.find('"') != std::string_view::npos;
  // Double quotes are chosen only when the text has a single quote and no double one: it's prints
  // as "it's". In all other cases single quotes are used.
  const char quote = has_single && !has_double ? '"' : '\'';
  std::string out;
  // Room for the text and two quotes; escapes may make the string grow past it.
  out.reserve(text.size() + 2);
  out.push_back(quote);
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default:
        // Reached only when the text holds both kinds of quote. Single quotes are then the
        // delimiter and get a backslash, while double quotes pass as they are.
        if (ch == quote) {
          out.push_back('\\');
          out.push_back(ch);
        } else if (c < 32 || c == 127) {
          // Two hex digits are enough, as c is at most 127 here: byte 27 gives 1 and b, printed as
          // "\x1b".
          out += "\\x";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
        } else {
          out.push_back(ch);  // bytes of characters from U+0080 up pass unchanged
        }
    }
  }
  out.push_back(quote);
  return out;
}

}  // namespace ov
