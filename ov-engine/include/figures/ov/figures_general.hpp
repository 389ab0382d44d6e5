// Figure drawers for capabilities whose inputs are texts, choices, yes/no values or
// networks: truth tables and Karnaugh maps, networks of named nodes, letter shifts, the
// answer for every choice, for growing prefixes of a text and for every genotype of a
// gene, and a yes/no answer over a grid of two inputs. Those that solve again do so
// through the figure build's sampler.
// Implemented in src/figures/ (truth_grids.cpp, truth_table.cpp, graph_figure.cpp,
// letter_shift.cpp, choices_figure.cpp, prefix_figures.cpp, genotype_figures.cpp,
// input_grid.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov/figure_sampler.hpp"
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

// ---- Truth tables ---------------------------------------------------------------------------

// The answer for every 0/1 assignment of an assignment list or of the variables of up to
// three logic formulas typed as texts; nothing without such a text, and no sample then.
std::optional<DrawnFigure> draw_truth_table(Sampler& sampler, const PlannerContext& context);

// ---- Choices ------------------------------------------------------------------------------

// The first default series for every choice of the first choice or yes/no input of 2 to
// 12 choices whose values differ; the user's choice is read from the answer, not solved.
std::optional<DrawnFigure> draw_choices_figure(Sampler& sampler, const PlannerContext& context);

// ---- Prefixes of texts ----------------------------------------------------------------------

// A text input of 3 to 400 characters, every one a letter or a space.
struct LetterInput {
  std::string name;
  std::string text;
};

// The next letter input from `position` on in the request inputs; `position` moves past it.
std::optional<LetterInput> next_letter_input(const PlannerContext& context, std::size_t& position);
// k lengths from 1 to n, as evenly spread as whole numbers allow, ascending, no repeats.
std::vector<std::uint64_t> spread_lengths(std::uint64_t n, std::uint64_t k);
// The first m characters for each length m, shortened to 6 characters from the end.
std::vector<std::string> prefix_labels(std::string_view text, std::span<const std::uint64_t> lengths);
// The answer for growing prefixes of one letter input, or over prefixes of two as a table.
std::optional<DrawnFigure> draw_prefix_figures(Sampler& sampler, const PlannerContext& context);

// ---- Genotypes --------------------------------------------------------------------------------

// One gene of a genotype: two letters of one name, as typed.
struct GenePair {
  char first = 0;
  char second = 0;
};

// A text input read as a genotype ("AaBb"): 1 to 8 pairs.
struct GeneInput {
  std::string name;
  std::string text;  // trimmed
  std::vector<GenePair> pairs;
};

std::optional<GeneInput> next_gene_input(const PlannerContext& context, std::size_t& position);
// The lower-cased first letter of each gene ("AaBb" gives "ab").
std::string gene_letters(std::span<const GenePair> pairs);
// The dominant homozygote, the heterozygote (as typed when typed so) and the recessive one.
std::array<std::string, 3> genotype_labels(char p, char q);
// The genotype with one gene written as `label`.
std::string genotype_with_gene(std::span<const GenePair> pairs, std::size_t gene, std::string_view label);
// Bars over the genotypes of every gene of the last genotype input, then a grid over the
// first gene of the first two; each only when the samples left cover it.
std::vector<DrawnFigure> draw_genotype_figures(Sampler& sampler, const PlannerContext& context);

// ---- Input grid -----------------------------------------------------------------------------

// The side of the grid that `samples_left` allows (5 to 11), or 0 when it allows less.
std::size_t input_grid_side(std::uint64_t samples_left);
// The short text answer that the first input's shade symbol names, over a grid of values
// of two inputs around the entered ones.
std::optional<DrawnFigure> draw_input_grid(Sampler& sampler, const PlannerContext& context, const VariedInput& x_input,
                                           const VariedInput& y_input);

}  // namespace ov
