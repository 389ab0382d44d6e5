// Figure drawers for capabilities whose inputs are texts, choices, yes/no values or
// networks: truth tables and Karnaugh maps, networks of named nodes, letter shifts.
// Implemented in src/figures/.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov/figures.hpp"

namespace ov {

// ---- Truth-table and Karnaugh-map grids -------------------------------------------------------

// One result column of a truth table: one optional value per row, row 0 first.
struct TruthColumn {
  std::string name;
  std::vector<std::optional<double>> values;
};

// Row k gives variable i the bit (k >> (n - 1 - i)) & 1: the first variable is the most
// significant. One row per assignment, the variables left of a rule, the columns right.
std::string draw_truth_table_grid(std::span<const std::string> variables, std::span<const TruthColumn> columns,
                                  bool ring, std::uint64_t ring_row, std::string_view title);
// One cell per assignment, rows and columns in Gray-code order; the first floor(n / 2)
// variables run down the rows and are the high bits of a cell's assignment.
std::string draw_karnaugh_grid(std::span<const std::string> variables,
                               std::span<const std::optional<double>> values, bool ring, std::uint64_t ring_index,
                               std::string_view title);
// The low `width` bits of a code as "0"/"1", most significant first.
std::string gray_label(std::uint64_t code, unsigned width);

// ---- Networks -----------------------------------------------------------------------------

// The network of an "edges" input (or of an output whose symbol names edges), its nodes on
// a circle or at coordinates a matrix input gives, the nodes the answer names filled and
// those the other inputs name ringed.
std::optional<DrawnFigure> draw_graph(const PlannerContext& context);

// ---- Letter shifts ------------------------------------------------------------------------

// How far along the alphabet each letter of a text input moved in a text output of the
// same letter count; drawn from the user's own answer.
std::optional<DrawnFigure> draw_letter_shift(const PlannerContext& context);

}  // namespace ov
