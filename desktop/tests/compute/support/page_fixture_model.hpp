// The fixture model with units, a formula and odd declarations that the page data and
// compute bridge tests read, once per test program.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "ov/model.hpp"

namespace orvane::testing {

inline const ov::Model& fixture_model() {
  static const ov::Model model = [] {
    std::ifstream in(std::string(OV_TEST_DATA_DIR) + "/page_fixture_model.json");
    std::stringstream text;
    text << in.rdbuf();
    auto read = ov::read_model(text.str());
    if (auto* error = std::get_if<std::string>(&read)) ADD_FAILURE() << *error;
    return std::holds_alternative<ov::Model>(read) ? std::get<ov::Model>(std::move(read)) : ov::Model{};
  }();
  return model;
}

}  // namespace orvane::testing
