// Helpers shared by the engine's tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "ov/convert.hpp"

namespace ov {

// Lets whole coerced payloads be compared in test tables.
inline bool operator==(const Edge& a, const Edge& b) { return a.u == b.u && a.v == b.v && a.weight == b.weight; }

inline std::string read_test_file(const char* name) {
  std::ifstream in(std::string(OV_TEST_DATA_DIR) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace ov
