// Solve requests, as JSON text, read and solved against the built-in model. Besides not
// crashing:
// - a request that does not read is refused with a message;
// - the answer never reports a defect of the engine, and its JSON text always reads back;
// - a SOLVED answer has no message and holds no non-finite number (the JSON form writes
//   a non-finite number as null, so a SOLVED answer holds no null either);
// - the same request solved twice gives the same answer;
// - the outputs of capabilities with a cheap invariant keep it (norm_inf <= norm <= norm1,
//   an angle between 0 and pi, a unit vector of length 1, ...).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <variant>

#include "fuzz_check.hpp"
#include "la/registration.hpp"
#include "ov/answer.hpp"
#include "ov/engine.hpp"
#include "ov/json.hpp"

namespace {

using ov::fuzz::check;

std::optional<double> number_of(const ov::JsonValue& v) {
  if (!v.is_number()) return std::nullopt;
  return std::strtod(v.number_text().c_str(), nullptr);
}

// Every number in an output is finite, and no output holds null.
void check_finite(const ov::JsonValue& v, const std::string& where) {
  switch (v.kind()) {
    case ov::JsonValue::Kind::Null: ov::fuzz::fail("a SOLVED answer holds no null (a non-finite number)", where);
    case ov::JsonValue::Kind::Number:
      check(std::isfinite(*number_of(v)), "a SOLVED answer holds only finite numbers", where);
      return;
    case ov::JsonValue::Kind::Array:
      for (const ov::JsonValue& item : v.as_array()) check_finite(item, where);
      return;
    case ov::JsonValue::Kind::Object:
      for (const auto& member : v.as_object().members()) check_finite(member.second, where);
      return;
    default: return;
  }
}

const ov::JsonValue* output(const ov::Answer& a, std::string_view symbol) {
  for (const ov::OutputValue& out : a.values) {
    if (out.symbol == symbol) return &out.value;
  }
  return nullptr;
}

// A scalar output that must be there.
double scalar(const ov::Answer& a, std::string_view symbol, const std::string& json) {
  const ov::JsonValue* v = output(a, symbol);
  check(v != nullptr && v->is_number(), "a SOLVED answer holds each scalar output", json);
  return *number_of(*v);
}

// Euclidean length of a vector output, scaled so that no square overflows.
double vector_length(const ov::JsonValue& v, const std::string& json) {
  check(v.is_array(), "a vector output is an array", json);
  double scale = 0.0;
  for (const ov::JsonValue& x : v.as_array()) scale = std::fmax(scale, std::fabs(*number_of(x)));
  if (scale == 0.0) return 0.0;
  double sum = 0.0;
  for (const ov::JsonValue& x : v.as_array()) {
    const double r = *number_of(x) / scale;
    sum += r * r;
  }
  return scale * std::sqrt(sum);
}

void check_invariants(const std::string& key, const ov::Answer& a, const std::string& json) {
  if (key == "vector_norm") {
    const double norm = scalar(a, "norm", json), norm1 = scalar(a, "norm1", json), inf = scalar(a, "norm_inf", json);
    check(0.0 <= inf && inf <= norm && norm <= norm1, "0 <= norm_inf <= norm <= norm1", json);
  } else if (key == "angle_between_vectors") {
    const double radians = scalar(a, "angle_radians", json), degrees = scalar(a, "angle_degrees", json);
    check(0.0 <= radians && radians <= std::numbers::pi, "an angle lies between 0 and pi", json);
    check(0.0 <= degrees && degrees <= 180.0, "an angle lies between 0 and 180 degrees", json);
  } else if (key == "distance_between_points") {
    check(scalar(a, "distance", json) >= 0.0, "a distance is not negative", json);
  } else if (key == "parallelogram_area") {
    const double area = scalar(a, "area", json), triangle = scalar(a, "triangle_area", json);
    check(0.0 <= triangle && triangle <= area, "0 <= triangle area <= parallelogram area", json);
  } else if (key == "triple_scalar_product") {
    check(scalar(a, "volume", json) == std::fabs(scalar(a, "triple", json)), "the volume is |triple product|", json);
  } else if (key == "unit_vector") {
    const ov::JsonValue* unit = output(a, "unit");
    check(unit != nullptr, "a unit vector answer holds the unit vector", json);
    check(std::fabs(vector_length(*unit, json) - 1.0) <= 1e-12, "a unit vector has length 1", json);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parsed = ov::parse_json_text(ov::fuzz::as_text(data, size));
  if (!std::holds_alternative<ov::JsonValue>(parsed)) return 0;
  auto read = ov::read_solve_request(std::get<ov::JsonValue>(parsed));
  if (auto* refusal = std::get_if<std::string>(&read)) {
    check(!refusal->empty(), "a request that does not read is refused with a message");
    return 0;
  }
  const ov::SolveRequest& request = std::get<ov::SolveRequest>(read);
  const ov::Model& model = la::linear_algebra_model();
  const ov::Answer answer = ov::solve(model, request.key, request.inputs, request.target);
  const std::string json = ov::write_answer_json(answer);

  // A result that fails its check is refused as well, with its own message; only the
  // defect message is a fault.
  check(answer.message != ov::kInternalErrorMessage, "no request meets a defect of the engine", json);
  auto reread = ov::parse_json_text(json);
  check(std::holds_alternative<ov::JsonValue>(reread), "the answer JSON reads back", json);
  check(ov::write_json(std::get<ov::JsonValue>(reread)) == json, "the answer JSON reads back unchanged", json);

  if (answer.outcome == "SOLVED") {
    check(answer.message.empty(), "a SOLVED answer has no message", json);
    check(!answer.value || std::isfinite(*answer.value), "a SOLVED answer's value is finite", json);
    for (const auto& [symbol, si] : answer.si) check(std::isfinite(si), "a SOLVED answer's inputs are finite", json);
    for (const ov::OutputValue& out : answer.values) check_finite(out.value, json);
    check_invariants(request.key, answer, json);
  } else {
    check(!answer.outcome.empty() && !answer.message.empty(), "a refusal has an outcome and a message", json);
  }

  const ov::Answer twice = ov::solve(model, request.key, request.inputs, request.target);
  check(ov::write_answer_json(twice) == json, "the same request twice gives the same answer", json);
  return 0;
}
