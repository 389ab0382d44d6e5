/*
 * Measures reading and writing JSON on one generated document of about 100 KB. The parse benchmark
 * works on the text and reports bytes per second; the write benchmark parses the same text once
 * beforehand and times only the writing.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <variant>

#include "ov/json.hpp"

namespace {

// About 100 KB of a model-like document: objects of names, texts, numbers and arrays.
std::string model_like_document() {
  std::string text = "{\"capabilities\":[";
  // The size is tested before each object is added, so the text ends slightly above 100,000 bytes.
  for (int i = 0; text.size() < 100'000; ++i) {
    if (i > 0) text += ",";
    text += "{\"id\":\"cap_" + std::to_string(i) + "\",\"title\":\"Determinant of a square matrix \\u00e9 " +
            std::to_string(i) + "\",\"inputs\":[{\"name\":\"A\",\"type\":\"matrix\",\"min\":-1.5e3,\"max\":" +
            std::to_string(i * 7) + ".25}],\"weights\":[0.1,0.2,0.30000000000000004,1e-7,12345678901234567890]," +
            "\"tags\":[\"linear\",\"algebra\",\"det\"],\"exact\":true,\"note\":null}";
  }
  text += "]}";
  return text;
}

void BM_ParseJson100KB(benchmark::State& state) {
  const std::string text = model_like_document();
  for (auto _ : state) {
    auto parsed = ov::parse_json_text(text);
    if (!std::holds_alternative<ov::JsonValue>(parsed)) state.SkipWithError("document did not parse");
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseJson100KB);

void BM_WriteJson100KB(benchmark::State& state) {
  const ov::JsonValue doc = std::get<ov::JsonValue>(ov::parse_json_text(model_like_document()));
  for (auto _ : state) benchmark::DoNotOptimize(ov::write_json(doc));
}
BENCHMARK(BM_WriteJson100KB);

}  // namespace
