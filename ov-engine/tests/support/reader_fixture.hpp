// A small model for the question reader's template tests: one formula capability with
// a length, an angle and a plain factor, so that forms can show every slot kind.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "ov/json.hpp"
#include "ov/model.hpp"
#include "ov/question_template.hpp"

namespace ov::test {

// Builds a kind with exactly one base dimension, to the power 1/1.
inline Kind reader_kind(const char* name, DimensionVector::Base base, bool difference = false) {
  Kind k;
  k.name = name;
  k.dims[base] = RationalExponent{1, 1};
  k.difference = difference;
  return k;
}

inline const Model& reader_fixture_model() {
  static const Model model = [] {
    Model m;
    m.id = "reader_fixture";
    m.kinds.emplace("length", reader_kind("length", DimensionVector::Length));
    m.kinds.emplace("angle", reader_kind("angle", DimensionVector::Angle));
    // Written out directly because reader_kind would set a base dimension, and a plain number has
    // none.
    m.kinds.emplace("number", Kind{"number", "", DimensionVector{}, false});
    m.kinds.emplace("temperature", reader_kind("temperature", DimensionVector::Temperature));
    // Has the same dimension as "temperature"; only the name and the difference flag tell them
    // apart.
    m.kinds.emplace("temperature_change", reader_kind("temperature_change", DimensionVector::Temperature, true));
    Relation r;
    r.key = "fall";
    // Only the first entry spells out std::pair; the braced ones after it take their type from it.
    // Each kind named here must be a key of m.kinds above.
    for (auto [name, kind] : {std::pair{"h", "length"}, {"turn", "angle"}, {"k", "number"}, {"temp", "temperature"},
                              {"rise", "temperature_change"}}) {
      RelationSymbol s;
      s.name = name;
      s.kind = kind;
      r.symbols.push_back(s);
    }
    m.relations.push_back(std::move(r));
    return m;
  }();
  return model;
}

// Bad JSON marks the test as failed but does not stop it: the caller goes on with an empty value.
inline JsonValue reader_json(std::string_view text) {
  auto parsed = parse_json_text(text);
  if (auto* error = std::get_if<JsonError>(&parsed)) ADD_FAILURE() << error->text() << " in " << text;
  auto* value = std::get_if<JsonValue>(&parsed);
  return value != nullptr ? std::move(*value) : JsonValue();
}

// Forms are compiled against the shared fixture model, so their slots can use only the symbols of
// "fall".
inline std::optional<QuestionTemplate> compile_form(std::string_view form_json) {
  return build_question_template(reader_fixture_model(), reader_json(form_json));
}

}  // namespace ov::test
