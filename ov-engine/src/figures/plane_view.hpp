// Private: the inputs that the plane figures gather from a request, shared by the
// points figure and the vectors figure.
#pragma once

#include <string>
#include <vector>

#include "ov/figures.hpp"

namespace ov::plane {

// A vector of exactly two entries: a request input, or (answer) an output.
struct PlaneVector {
  std::string name;
  double x = 0.0;
  double y = 0.0;
  bool answer = false;
};

// Whether the vector's unit is `unit`: an answer's from its output, an input's from its
// declaration; a name with neither has the empty unit.
bool vector_unit_matches(const PlannerContext& context, std::string_view unit, const PlaneVector& vector);

std::optional<DrawnFigure> draw_plane_vectors(const PlannerContext& context, std::vector<PlaneVector> vectors);

}  // namespace ov::plane
