// Helpers for the tests of the procedure reader: inputs and outputs written in one line,
// word lists shown as one text, and a small model of copied capability entries (plus one
// made-up capability with a mass, a percent, a choice and a text input) with its index.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ov/json.hpp"
#include "ov/model.hpp"
#include "ov/reader_index.hpp"
#include "ov/reading.hpp"
#include "support/engine_test_support.hpp"

namespace ov::test {

inline OutputSpec output(const char* symbol, const char* meaning) {
  OutputSpec out;
  out.symbol = symbol;
  out.kind = "number";
  out.meaning = meaning;
  return out;
}

inline InputSpec input(const char* symbol, const char* type, const char* meaning, bool required = true,
                       const char* kind = "number") {
  InputSpec in;
  in.symbol = symbol;
  in.type = type;
  in.meaning = meaning;
  in.required = required;
  in.kind = kind;
  return in;
}

// How many times a reading holds this doubt, and whether it holds it at all.
inline std::size_t doubt_count(const Reading& r, std::string_view doubt) {
  return static_cast<std::size_t>(std::count(r.doubts.begin(), r.doubts.end(), doubt));
}

inline bool has_doubt(const Reading& r, std::string_view doubt) {
  return std::find(r.doubts.begin(), r.doubts.end(), doubt) != r.doubts.end();
}

inline std::string words_text(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += " ";
    out += w;
  }
  return out;
}

inline const Model& reading_model() {
  static const Model model = read_model_ok(read_test_file("reading_fixture.json"));
  return model;
}

inline const ReaderIndex& reading_index() {
  static const ReaderIndex index = build_reader_index(reading_model());
  return index;
}

// The question read as the fixture's capability `key`.
inline Reading read_as(std::string_view key, std::string_view question) {
  const Procedure* p = find_procedure(reading_model().procedures, key);
  if (p == nullptr) {
    ADD_FAILURE() << "no capability " << key;
    return Reading{};
  }
  return read_procedure_candidate(reading_model(), reading_index(), *p, tokenize_question(question));
}

// "A=[[1, 2]] n=3 x=2.5 t='qr'": each input by its JSON text (Int and Float as numbers,
// a float always with a point or exponent, Text quoted).
inline std::string inputs_text(const Reading& r) {
  std::string out;
  for (const NamedInput& in : r.inputs) {
    if (!out.empty()) out += " ";
    out += in.name + "=";
    switch (in.value.kind()) {
      case InputValue::Kind::Text: out += "'" + in.value.as_text() + "'"; break;
      case InputValue::Kind::Int: out += std::to_string(in.value.as_int()) + "i"; break;
      case InputValue::Kind::Float: out += format_json_float(in.value.as_float()); break;
      case InputValue::Kind::Json: out += write_json(in.value.as_json()); break;
    }
  }
  return out;
}

inline std::string doubts_text(const Reading& r) {
  std::string out;
  for (const std::string& d : r.doubts) out += (out.empty() ? "" : " | ") + d;
  return out;
}

}  // namespace ov::test
