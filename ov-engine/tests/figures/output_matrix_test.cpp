// The output matrix figure: which output it draws, and its title and caption.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figure_json.hpp"
#include "ov/figure_planner.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

using test::output;

std::optional<DrawnFigure> figure(std::vector<FigureOutput> outputs) {
  PlannerContext context;
  context.outputs = std::move(outputs);
  context.answer_line = "adj = ...";
  auto fig = draw_output_matrix(context);
  // The document check runs only when a figure was drawn; an empty result goes back to the caller
  // unchanged.
  if (fig) {
    EXPECT_TRUE(IsSoundFigureDocument(document_of(fig->body, fig->title, fig->caption)));
  }
  return fig;
}

TEST(OutputMatrix, DrawsTheAdjugateCellByCell) {
  const auto fig = figure({output("adjugate", "[[4, -2], [-3, 1]]", "", "the adjugate of A")});
  ASSERT_TRUE(fig);
  // The title takes the wording from the output's last argument, while the caption names its
  // symbol.
  EXPECT_EQ(fig->title, "The adjugate of A, as computed (2 x 2)");
  EXPECT_EQ(fig->caption,
            "Each cell is one entry of adjugate for your inputs (row by row; shade by size and sign).");
  EXPECT_EQ(count(fig->body, "<rect"), 4u);
}

TEST(OutputMatrix, TakesTheFirstMatrixOfMoreThanOneEntry) {
  struct Case {
    std::vector<FigureOutput> outputs;
    std::optional<std::string> title;
  };
  // A scalar and a 1 x 1 matrix are passed over for a later output. Without a wording of its own,
  // B is titled by its symbol. A table named edges is refused although the adjugate above, also 2
  // x 2, is drawn; rows of unequal length and null entries disqualify a matrix too.
  const Case cases[] = {
      {{output("d", "5"), output("B", "[[1, 2, 3], [4, 5, 6], [7, 8, 9]]")}, "The computed B (3 x 3)"},
      {{output("one", "[[7]]"), output("row", "[[1, 2, 3]]", "", "row form")}, "The computed row form (1 x 3)"},
      {{output("edges", "[[1, 2], [2, 3]]"), output("v", "[1, 2, 3]")}, std::nullopt},
      {{output("M", "[[1, 2], [3]]"), output("N", "[[1, null], [3, 4]]")}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto fig = figure(c.outputs);
    // Comparing presence first means that the expected title is read only when there is one.
    ASSERT_EQ(fig.has_value(), c.title.has_value()) << c.outputs.size();
    if (fig) {
      EXPECT_EQ(fig->title, *c.title);
    }
  }
}

}  // namespace
}  // namespace ov
