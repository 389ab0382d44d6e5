// Helpers for the tests of the procedure reader: inputs and outputs written in one line,
// and word lists shown as one text.
#pragma once

#include <string>
#include <vector>

#include "ov/model.hpp"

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

inline std::string words_text(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += " ";
    out += w;
  }
  return out;
}

}  // namespace ov::test
