// call_method: the choice of method by receiver kind, the numbers' conjugate, and the
// hand-over of Pattern and Match receivers to the regular-expression module.
#include <cmath>

#include "methods_internal.hpp"
#include "ov/regex.hpp"

namespace ov {

namespace methods {

// Checks the bound before indexing, so a method can ask for an argument without testing the count
// itself.
ScriptResult arg(Args args, std::size_t i, std::string_view name) {
  if (i >= args.size()) return ScriptError::type(std::string(name) + "() missing an argument");
  return args[i];
}

// The view borrows its text and does not own it, so it must not be used after the argument is
// gone.
ScriptResultOf<std::string_view> str_arg(Args args, std::size_t i) {
  if (i >= args.size()) return ScriptError::type("missing argument");
  if (!args[i].is(Tag::Str)) return ScriptError::type("a str is required");
  return str_view(args[i]);
}

// The prefix says which group of methods was searched: "str." with "title" gives "str.title".
ScriptError lacks(std::string_view prefix, std::string_view name) {
  std::string text(prefix);
  text += name;
  return ScriptError::unsupported(std::move(text));
}

}  // namespace methods

namespace {

using methods::Args;
using methods::lacks;

// Handles the numeric tags that call_method sends here. Real numbers are their own conjugates, so
// only Bool and Complex need work.
ScriptResult conjugate(const ScriptValue& v) {
  switch (v.tag()) {
    // A Bool answers as the integer 1 or 0, not as a Bool.
    case Tag::Bool: return ScriptValue::from_int(v.as_bool() ? 1 : 0);
    case Tag::Complex: {
      const Complex c = v.as_complex();
      return ScriptValue::from_complex(c.re, -c.im);  // flips the sign bit: 0.0 becomes -0.0
    }
    default: return v;  // Int, BigInt, Float, Fraction (shared payload)
  }
}

ScriptResult pattern_method(const ScriptValue& p, std::string_view name, Args args) {
  const bool is_findall = name == "findall";
  // The name is tested before the arguments, so an unknown method is reported as unsupported even
  // when it is called with none.
  if (name != "search" && name != "fullmatch" && !is_findall) return lacks("re.", name);
  if (args.empty()) return ScriptError::type(std::string(name) + "()");
  if (!args[0].is(Tag::Str)) return ScriptError::type("a str is required");
  // findall has a function of its own; search and fullmatch share re_call, which receives the name
  // to tell them apart.
  if (is_findall) return re_findall(pattern_box(p), args[0]);
  return re_call(pattern_box(p), name, args[0]);
}

}  // namespace

// The tag alone picks the table, and each table then matches the name. A tag without a table ends
// in lacks, so a new kind of receiver needs its own case here.
ScriptResult call_method(const ScriptValue& receiver, std::string_view name, std::span<const ScriptValue> args) {
  switch (receiver.tag()) {
    case Tag::Str: return methods::str_method(receiver, name, args);
    case Tag::List: return methods::list_method(receiver, name, args);
    case Tag::Dict: return methods::dict_method(receiver, name, args);
    case Tag::Set: return methods::set_method(receiver, name, args);
    case Tag::Pattern: return pattern_method(receiver, name, args);
    case Tag::Match: return match_method(match_box(receiver), name, args);
    case Tag::Expr:
    case Tag::Poly: return call_sym_method(receiver, name, args);
    case Tag::Bool:
    case Tag::Int:
    case Tag::BigInt:
    case Tag::Float:
    case Tag::Complex:
    case Tag::Fraction:
      // The one method that the six number tags share; every other name is unsupported.
      if (name == "conjugate") return conjugate(receiver);
      return lacks("method .", name);
    default: return lacks("method .", name);  // None, Tuple, Function, Mpf
  }
}

}  // namespace ov
