// For capabilities that take genotypes as texts (pairs of letters, one pair per gene):
// bars over the three genotypes of every gene of the last genotype input, and a 3 x 3
// grid over the first gene of the first two, each genotype solved again with every other
// gene and input as entered.
#include <algorithm>
#include <cmath>

#include "figure_inputs.hpp"
#include "ov/ascii.hpp"
#include "ov/figure_sampler.hpp"
#include "ov/figures_general.hpp"
#include "ov/text.hpp"
#include "ov/unicode_text.hpp"

namespace ov {
namespace {

// Draws how the first default output series changes when one gene's genotype is replaced, as bars
// for the last genotype input and as a grid for the first two. next_gene_input picks the text
// inputs that parse as letter pairs, and the figures go ahead only if at least two are found and
// all list the same genes in the same order. Both drawers rebuild the input text with
// genotype_with_gene, solve again through the shared sampler, and reuse the user's own answer
// where the genotype is the typed one. The bars run first and so have first call on the remaining
// samples.
constexpr std::size_t kMaxGenes = 8;
// A 3 x 3 grid has nine cells, and the one holding the typed genotypes needs no solve.
constexpr std::uint64_t kGridSamples = 8;

using detail::ascii_lower;
using detail::ascii_upper;
using detail::is_ascii_letter;

std::string pair_text(const GenePair& pair) { return std::string{pair.first, pair.second}; }

std::optional<DrawnFigure> genotype_bars(Sampler& sampler, const PlannerContext& context, const SeriesRef& series,
                                         const GeneInput& last, const std::string& axis_label,
                                         const std::string& base_label, const std::string& quantity,
                                         const std::string& value_text, const std::optional<double>& users) {
  const std::size_t genes = last.pairs.size();
  // Of a gene's three genotypes one is the typed one, which leaves two solves per gene: 3 genes
  // make 9 bars from 6 solves. With too small a budget the chart is not started.
  if (samples_left(sampler) < 2 * genes) return std::nullopt;
  std::vector<std::string> labels;
  std::vector<std::size_t> highlighted;
  BarSeries bars;
  for (std::size_t i = 0; i < genes; ++i) {
    const std::string typed = pair_text(last.pairs[i]);
    for (std::string& label : genotype_labels(last.pairs[i].first, last.pairs[i].second)) {
      if (label == typed) {
        highlighted.push_back(labels.size());
        // `users` may be empty. The slot is still pushed, so that values and labels keep the same
        // length and order.
        bars.values.push_back(users);
      } else {
        const std::string text = genotype_with_gene(last.pairs, i, label);
        bars.values.push_back(sample_series_value(sampler, inputs_with_text(context.inputs, last.name, text), series));
      }
      // The label is moved out here, so any use of it has to come before this line.
      labels.push_back(std::move(label));
    }
  }
  // A chart needs at least two bars that have a value.
  if (std::count_if(bars.values.begin(), bars.values.end(), [](const auto& v) { return v.has_value(); }) < 2)
    return std::nullopt;

  DrawnFigure fig;
  fig.body = draw_bars(labels, std::span(&bars, 1), highlighted, "Genotype of one gene of " + last.name, axis_label,
                       context.answer_line);
  fig.title = truncate_label(capitalize_first(base_label), 50) + " for each genotype of each gene of " + last.name;
  // lowercase_first_word rather than lowercase_first, so that a label starting with an
  // abbreviation keeps its capitals inside the sentence.
  fig.caption = "Each bar: " + lowercase_first_word(base_label) + " with one gene of " + last.name +
                " changed to the genotype under it, every other gene and input as you entered them. Highlighted: "
                "your " +
                last.name + " = " + last.text + ", which gives " + quantity + " = " + value_text + ".";
  return fig;
}

std::optional<DrawnFigure> genotype_grid(Sampler& sampler, const PlannerContext& context, const SeriesRef& series,
                                         const GeneInput& a, const GeneInput& b, const std::string& base_label,
                                         const std::string& quantity, const std::string& value_text,
                                         const std::optional<double>& users) {
  if (samples_left(sampler) < kGridSamples) return std::nullopt;
  // Reads the first pair of both inputs without a check. next_gene_input supplies this by
  // returning no input with an empty pair list.
  const auto row_labels = genotype_labels(a.pairs[0].first, a.pairs[0].second);
  const auto column_labels = genotype_labels(b.pairs[0].first, b.pairs[0].second);
  const std::string a_typed = pair_text(a.pairs[0]);
  const std::string b_typed = pair_text(b.pairs[0]);
  // Cells start as NAN, and one whose solve gives no value keeps it. `finite` counts the others.
  std::vector<std::vector<double>> grid(3, std::vector<double>(3, NAN));
  std::size_t finite = 0;
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 3; ++c) {
      std::optional<double> v;
      if (row_labels[r] == a_typed && column_labels[c] == b_typed) {
        v = users;
      } else {
        // The two replacements are chained: the second starts from the inputs that already hold
        // the first. Starting both from context.inputs would lose the row's genotype.
        const auto once = inputs_with_text(context.inputs, a.name, genotype_with_gene(a.pairs, 0, row_labels[r]));
        v = sample_series_value(sampler, inputs_with_text(once, b.name, genotype_with_gene(b.pairs, 0, column_labels[c])),
                            series);
      }
      if (v) {
        grid[r][c] = *v;
        ++finite;
      }
    }
  }
  // With fewer than four of the nine cells known, no grid is drawn.
  if (finite < 4) return std::nullopt;

  std::vector<std::string> rows, columns;
  for (const std::string& label : row_labels) rows.push_back(a.name + " " + label);
  for (const std::string& label : column_labels) columns.push_back(b.name + " " + label);
  DrawnFigure fig;
  fig.body = draw_matrix_cells(grid, rows, columns, context.answer_line);
  fig.title = truncate_label(capitalize_first(base_label), 40) + " for every genotype of the first gene of " + a.name +
              " and " + b.name;
  fig.caption = "Each cell: " + lowercase_first_word(base_label) + " with the first gene of " + a.name +
                " (row) and of " + b.name +
                " (column) as labelled, every other gene and input as you entered them (your " + a.name + " = " +
                a.text + ", " + b.name + " = " + b.text + "; " + quantity + " = " + value_text + ").";
  return fig;
}

}  // namespace

// Inputs that do not fit are passed over and `position` moves on with them, so repeated calls walk
// the list once. "AaBb" yields the pairs Aa and Bb, while "AaB" fails on its odd length and "ABab"
// because A and B are different letters.
std::optional<GeneInput> next_gene_input(const PlannerContext& context, std::size_t& position) {
  while (auto input = next_text_input(context, position)) {
    const std::string_view text = detail::trim_white(input->text);
    if (text.size() % 2 != 0 || text.size() < 2 || text.size() > 2 * kMaxGenes) continue;
    // With ASCII letters alone, one byte is one character, which the stepping by two below relies
    // on.
    if (!std::all_of(text.begin(), text.end(), is_ascii_letter)) continue;
    GeneInput gene{input->name, std::string(text), {}};
    for (std::size_t i = 0; i < text.size(); i += 2) {
      if (ascii_lower(text[i]) != ascii_lower(text[i + 1])) break;
      gene.pairs.push_back(GenePair{text[i], text[i + 1]});
    }
    // The break above leaves fewer pairs than the text has, and this test turns that into a
    // rejection of the whole text.
    if (gene.pairs.size() * 2 != text.size()) continue;
    return gene;
  }
  return std::nullopt;
}

// Gives the genes in order without regard to case: both "AaBb" and "aaBB" give "ab". Comparing
// these strings tells whether two inputs describe the same genes.
std::string gene_letters(std::span<const GenePair> pairs) {
  std::string out;
  for (const GenePair& pair : pairs) out += ascii_lower(pair.first);
  return out;
}

std::array<std::string, 3> genotype_labels(char p, char q) {
  const char upper = ascii_upper(p), lower = ascii_lower(p);
  // A mixed pair keeps the order in which it was typed: 'a','A' gives AA, aA, aa. The callers find
  // the user's own genotype by comparing texts, and a fixed "Aa" would miss it.
  return {std::string{upper, upper}, p != q ? std::string{p, q} : std::string{upper, lower},
          std::string{lower, lower}};
}

// With the pairs of "AaBb", gene 1 and label "bb" the result is "Aabb". An index past the last
// pair changes nothing.
std::string genotype_with_gene(std::span<const GenePair> pairs, std::size_t gene, std::string_view label) {
  std::string out;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i == gene) {
      out += label;
    } else {
      out += pairs[i].first;
      out += pairs[i].second;
    }
  }
  return out;
}

std::vector<DrawnFigure> draw_genotype_figures(Sampler& sampler, const PlannerContext& context) {
  std::vector<DrawnFigure> figures;
  if (context.default_series.empty()) return figures;
  std::vector<GeneInput> genes;
  std::size_t position = 0;
  while (auto gene = next_gene_input(context, position)) genes.push_back(std::move(*gene));
  if (genes.size() < 2) return figures;
  const std::string letters = gene_letters(genes.front().pairs);
  // One input with other genes, or the same genes in another order, rules out both figures.
  for (const GeneInput& gene : genes)
    if (gene_letters(gene.pairs) != letters) return figures;

  const SeriesRef& series = context.default_series.front();
  const std::string axis_label = output_label(context.outputs, series);
  const std::string base_label = strip_parenthetical(axis_label);
  const std::optional<double> users = series_value(context.outputs, series);
  const std::string quantity = entry_label(context.outputs, series);
  const std::string value_text = users ? format_shown_digits(*users, 4) : "";
  // Bars and grid are independent: if one is not drawn, the other may still be.
  if (auto bars = genotype_bars(sampler, context, series, genes.back(), axis_label, base_label, quantity, value_text,
                                users))
    figures.push_back(std::move(*bars));
  if (auto grid = genotype_grid(sampler, context, series, genes[0], genes[1], base_label, quantity, value_text, users))
    figures.push_back(std::move(*grid));
  return figures;
}

}  // namespace ov
