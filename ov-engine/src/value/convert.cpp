// The runtime's side of the engine boundary: coerced inputs become script values,
// and script values become JSON for the answer.
#include <cmath>
#include <vector>

#include "nesting.hpp"
#include "ov/boxes.hpp"
#include "ov/convert.hpp"
#include "ov/mpf.hpp"
#include "ov/sym_value.hpp"
#include "ov/text.hpp"

namespace ov {
namespace {

// Gives (u, v) for an edge without a weight and (u, v, weight) for one with it, so the tuple's
// length tells a script which it has. The test is for presence, not value: a weight of 0 is kept.
ScriptValue edge_value(const Edge& e) {
  ValueVec parts{value_new_str(e.u), value_new_str(e.v)};
  if (e.weight) parts.push_back(ScriptValue::from_float(*e.weight));
  return value_new_tuple(std::move(parts));
}

// JSON numbers cannot spell NaN or an infinity, so those become null. The other real-valued kinds
// are turned into a double and sent through here so that the same rule covers them.
JsonValue float_json(double x) {
  if (!std::isfinite(x)) return JsonValue::null();
  return JsonValue::number(format_json_float(x));
}

// The containers being converted, outermost first. A container met again while it is
// open (it holds itself) or past the nesting limit becomes null.
struct JsonContext {
  // Holds ancestors only: container_json pushes a box before its children and pops it after them.
  // A list that merely appears twice side by side is therefore written out twice.
  std::vector<const Box*> open;
};

JsonValue to_json(const ScriptValue& v, JsonContext& ctx);

JsonArray items_json(const ValueVec& items, JsonContext& ctx) {
  JsonArray out;
  out.reserve(items.size());
  for (const ScriptValue& item : items) out.push_back(to_json(item, ctx));
  return out;
}

// A list x holding 1 and itself gives [1, null]. Both checks, and the failed borrow below, return
// before the push, so the caller's stack is left as it was.
JsonValue container_json(const ScriptValue& v, JsonContext& ctx) {
  const Box* box = v.box();
  if (ctx.open.size() >= static_cast<std::size_t>(kMaxValueNesting)) return JsonValue::null();
  for (const Box* b : ctx.open) {
    if (b == box) return JsonValue::null();
  }
  BorrowState* state = v.is(Tag::Dict) ? &dict_box(v).borrow : v.is(Tag::Tuple) ? nullptr : &list_box(v).borrow;
  // Declared outside the if so that the read borrow lasts until the function returns; the loops
  // below walk the box's items by reference. It stays empty for a tuple, which has no borrow
  // state.
  std::optional<ScriptResultOf<BorrowGuard>> guard;
  if (state) {
    guard.emplace(borrow_read(*state));
    if (!guard->ok()) return JsonValue::null();  // being changed right now: not readable
  }
  ctx.open.push_back(box);
  JsonValue out;
  switch (v.tag()) {
    case Tag::List:
    case Tag::Set: out = JsonValue::array(items_json(list_box(v).items, ctx)); break;
    case Tag::Tuple: out = JsonValue::array(items_json(tuple_box(v).items, ctx)); break;
    // Only Dict arrives here, since to_json sends just the four container tags to this function.
    default: {
      // Keys that print alike (1 and "1") share one member: the first position, the
      // later value.
      JsonObject obj;
      for (const ValuePair& pair : dict_box(v).pairs) {
        // value_to_str leaves a string key without quotes, while a tuple key becomes its repr
        // text.
        json_object_insert(obj, value_to_str(pair.first), to_json(pair.second, ctx));
      }
      out = JsonValue::object(std::move(obj));
    }
  }
  ctx.open.pop_back();
  return out;
}

JsonValue to_json(const ScriptValue& v, JsonContext& ctx) {
  switch (v.tag()) {
    case Tag::Bool: return JsonValue::boolean(v.as_bool());
    case Tag::Int: return JsonValue::number(format_int(v.as_int()));
    case Tag::BigInt: {
      auto text = format_big_int(bigint_of(v));
      // A number too long to format turns into null in its own place; the values around it are
      // still converted.
      if (!text.ok()) return JsonValue::null();
      return JsonValue::number(std::move(text).value());
    }
    case Tag::Float: return float_json(v.as_float());
    // Exactness ends here: 1/3 leaves as the nearest float text, not as a ratio.
    case Tag::Fraction: return float_json(rational_to_float(fraction_of(v)));
    case Tag::Mpf: return float_json(mpf_to_f64(mpf_of(v)));
    case Tag::Complex: {
      JsonObject obj;
      json_object_insert(obj, "re", float_json(v.as_complex().re));
      json_object_insert(obj, "im", float_json(v.as_complex().im));
      return JsonValue::object(std::move(obj));
    }
    case Tag::Str: return JsonValue::string(std::string(str_view(v)));
    case Tag::List:
    case Tag::Tuple:
    case Tag::Set:
    case Tag::Dict: return container_json(v, ctx);
    case Tag::Expr:
    case Tag::Poly: {
      SymJsonForm form = sym_value_json_form(v);
      // A symbolic value with a numeric form goes out as a number, and its text is used only when
      // there is none.
      if (form.number) return float_json(*form.number);
      return JsonValue::string(std::move(form.text));
    }
    default: return JsonValue::null();  // None, Function, and kinds converted by their own modules
  }
}

}  // namespace

// The kind selects which payload alternative is read, so the two must agree: std::get throws when
// the payload holds another type.
ScriptValue value_from_coerced_input(const CoercedValue& input) {
  using K = CoercedValue::Kind;
  const auto& p = input.payload;
  switch (input.kind()) {
    case K::Number: return ScriptValue::from_float(std::get<double>(p));
    case K::Int: return ScriptValue::from_int(std::get<std::int64_t>(p));
    case K::Text: return value_new_str(std::get<std::string>(p));
    case K::Bool: return ScriptValue::from_bool(std::get<bool>(p));
    case K::Vector: return value_new_float_list(std::get<std::vector<double>>(p));
    case K::Matrix: {
      const auto& rows = std::get<std::vector<std::vector<double>>>(p);
      ValueVec out;
      out.reserve(rows.size());
      for (const auto& row : rows) out.push_back(value_new_float_list(row));
      return value_new_list(std::move(out));
    }
    case K::Edges: {
      const auto& edges = std::get<std::vector<Edge>>(p);
      ValueVec out;
      out.reserve(edges.size());
      for (const Edge& e : edges) out.push_back(edge_value(e));
      return value_new_list(std::move(out));
    }
  }
  return ScriptValue::none();
}

JsonValue value_to_json(const ScriptValue& v) {
  JsonContext ctx;
  return to_json(v, ctx);
}

// The result has one entry per input, in the same order, because a value that cannot be written
// yields null instead of being dropped.
std::vector<JsonValue> value_slice_to_json(std::span<const ScriptValue> values) {
  std::vector<JsonValue> out;
  out.reserve(values.size());
  for (const ScriptValue& v : values) out.push_back(value_to_json(v));
  return out;
}

}  // namespace ov
