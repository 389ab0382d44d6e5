// The JSON writer: compact text, standard string escaping, number texts unchanged.
#include <string>

#include "ov/json.hpp"

namespace ov {
namespace {

// Turns a JSON value into text by appending to one string that the recursive calls share.
// write_value picks the form by kind and calls itself for items and members, while strings and
// member names both go through the same escaping. Members come out in their stored order.
void write_string(std::string& out, const std::string& s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The unsigned type matters: as signed chars, UTF-8 bytes from 0x80 up would compare below
    // 0x20 and be escaped.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // Copies the stretch before this character in one go, then starts the next stretch after it.
    out.append(s, run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
    }
  }
  // Copies what follows the last escape; with none, that is the whole string.
  out.append(s, run, std::string::npos);
  out.push_back('"');
}

void write_value(std::string& out, const JsonValue& v) {
  switch (v.kind()) {
    case JsonValue::Kind::Null: out += "null"; return;
    case JsonValue::Kind::Bool: out += v.as_bool() ? "true" : "false"; return;
    case JsonValue::Kind::Number: out += v.number_text(); return;
    case JsonValue::Kind::String: write_string(out, v.as_string()); return;
    case JsonValue::Kind::Array: {
      out.push_back('[');
      bool first = true;
      for (const JsonValue& item : v.as_array()) {
        if (!first) out.push_back(',');
        first = false;
        write_value(out, item);
      }
      out.push_back(']');
      return;
    }
    case JsonValue::Kind::Object: {
      out.push_back('{');
      bool first = true;
      for (const JsonMember& m : v.as_object().members()) {
        if (!first) out.push_back(',');
        first = false;
        write_string(out, m.first);
        out.push_back(':');
        write_value(out, m.second);
      }
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

std::string write_json(const JsonValue& v) {
  std::string out;
  write_value(out, v);
  return out;
}

}  // namespace ov
