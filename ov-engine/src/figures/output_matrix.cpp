// A matrix the answer holds (an adjugate, an inverse, a factor) as a grid of shaded
// cells with 1-based row and column numbers, drawn from the user's answer alone.
#include "ov/figure_planner.hpp"
#include "ov/utf8.hpp"

namespace ov {
namespace {

std::vector<std::string> ordinal_labels(std::size_t n) {
  std::vector<std::string> labels;
  labels.reserve(n);
  for (std::size_t i = 1; i <= n; ++i) labels.push_back(std::to_string(i));
  return labels;
}

}  // namespace

std::optional<DrawnFigure> draw_output_matrix(const PlannerContext& context) {
  for (const FigureOutput& out : context.outputs) {
    // Outputs named for edges belong to the network figure, which reads them as edges.
    if (out.symbol.find("edge") != std::string::npos) continue;
    auto rows = finite_number_matrix(out.value);
    if (!rows || rows->size() * rows->front().size() == 1) continue;
    const std::size_t r = rows->size();
    const std::size_t c = rows->front().size();
    const std::vector<std::string> row_labels = ordinal_labels(r);
    const std::vector<std::string> column_labels = ordinal_labels(c);
    DrawnFigure fig;
    fig.body = draw_matrix_cells(*rows, row_labels, column_labels, context.answer_line);
    fig.title = computed_title(truncate_label(plain_name(out.meaning, out.symbol), 60)) + " (" + std::to_string(r) + " x " + std::to_string(c) + ")";
    fig.caption = "Each cell is one entry of " + out.symbol + " for your inputs (row by row; shade by size and sign).";
    return fig;
  }
  return std::nullopt;
}

}  // namespace ov
