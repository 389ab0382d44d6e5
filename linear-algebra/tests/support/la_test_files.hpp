// The documents the packing tests read: the shipped model-wide file and one capability
// fixture, as the packer takes them.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "pack_documents.hpp"

namespace la::test {

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

inline PackSource model_file() { return {"model.json", read_text(OV_TEST_DATA_DIR "/../../data/model.json")}; }
inline PackSource fixture() { return {"pack/vector_norm.json", read_text(OV_TEST_DATA_DIR "/pack/vector_norm.json")}; }

}  // namespace la::test
