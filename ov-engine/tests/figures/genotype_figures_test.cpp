/*
 * Checks the figures for inputs that hold genotypes such as "AaBb": bars that change one gene of
 * one input at a time, and a grid that crosses the first gene of two inputs. The first two tests
 * cover the spelling of genotypes and which texts count as one. The others run the drawing
 * function on a fixture scenario whose sampler records the inputs of each solve, so they can
 * compare titles, captions and drawings and also count the samples spent. The bars are sampled
 * before the grid, and the indexes into the record rely on that order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figure_inputs_fixture.hpp"
#include "ov/figures_general.hpp"
#include "svg_document_check.hpp"

namespace ov {
namespace {

using figure_fixture::Scenario;
using figure_fixture::text_input;

// The caller owns the record, so it can set a refusal rule before the call and read the solved
// inputs after it. Every figure returned is also checked as a complete document.
std::vector<DrawnFigure> genotypes(const Scenario& s, std::uint64_t budget, Scenario::Solves& solves) {
  Sampler sampler = s.sampler(budget, solves);
  auto figures = draw_genotype_figures(sampler, s.context);
  for (const DrawnFigure& fig : figures)
    EXPECT_TRUE(IsSoundFigureDocument(document_of(fig.body, fig.title, fig.caption)));
  return figures;
}

TEST(GenotypeTexts, LabelsLettersAndChangedGenes) {
  using Labels = std::array<std::string, 3>;
  // The mixed genotype is spelled in the order the user typed it, so 'a', 'A' gives "aA". When
  // both letters are equal there is no typed order, and the capital comes first.
  EXPECT_EQ(genotype_labels('A', 'a'), (Labels{"AA", "Aa", "aa"}));
  EXPECT_EQ(genotype_labels('a', 'A'), (Labels{"AA", "aA", "aa"}));
  EXPECT_EQ(genotype_labels('a', 'a'), (Labels{"AA", "Aa", "aa"}));
  EXPECT_EQ(genotype_labels('B', 'B'), (Labels{"BB", "Bb", "bb"}));
  const std::vector<GenePair> pairs{{'A', 'a'}, {'B', 'b'}};
  EXPECT_EQ(gene_letters(pairs), "ab");
  // Gene 1, counted from zero, is the second: only Bb is replaced, and AaBb becomes Aabb.
  EXPECT_EQ(genotype_with_gene(pairs, 1, "bb"), "Aabb");
  EXPECT_EQ(entry_label({}, SeriesRef{"p", 2}), "p[3]");
}

TEST(GenotypeTexts, WhichTextsAreGenotypes) {
  Scenario s("cross", {text_input("p1", "Aa"), text_input("p2", "aa")});
  struct Case {
    std::string text;
    bool genotype;
  } cases[] = {{"AaBb", true},        {"  aaBBcc ", true}, {std::string(16, 'a'), true}, {std::string(18, 'a'), false},
               {"AaB", false},        {"Aa1b", false},     {"\xc3\x84\xc3\xa4", false},   {"Ab", false},
               {"Aa Bb", false},      {"", false}};
  for (const Case& c : cases) {
    // Each case changes a fresh copy of the context, so none sees the inputs of the one before.
    // Accepted texts are pairs of one letter in either case, up to 16 letters; spaces around them
    // are ignored, but not spaces between genes.
    PlannerContext context = s.context;
    const std::vector<NamedInput> inputs{text_input("p1", c.text)};
    context.inputs = inputs;
    std::size_t position = 0;
    auto gene = next_gene_input(context, position);
    EXPECT_EQ(gene.has_value(), c.genotype) << c.text;
    if (gene) {
      // Two letters for each gene also shows that the stored text is trimmed: "  aaBBcc " keeps 6
      // letters for 3 genes.
      EXPECT_EQ(gene->pairs.size() * 2, gene->text.size());
    }
  }
  // Declared as another type: never a genotype.
  PlannerContext context = s.context;
  // p1 still reads as a genotype, but its declared type rules it out, so the search moves on to
  // p2.
  context.input_infos[0].type = "choice";
  std::size_t position = 0;
  EXPECT_EQ(next_gene_input(context, position)->name, "p2");
}

TEST(GenotypeFigures, BarsOverEveryGeneThenAGridOverTheFirst) {
  // dominant: the product over the genes of the chance of a dominant allele; AaBb x aabb
  // gives 0.5 x 0.5.
  Scenario s("cross", {text_input("p1", "AaBb"), text_input("p2", "aabb")});
  Scenario::Solves solves;
  auto figures = genotypes(s, 400, solves);
  ASSERT_EQ(figures.size(), 2u);
  ASSERT_EQ(solves.seen.size(), 12u);  // 4 for the bars, 8 for the grid
  const DrawnFigure& bars = figures[0];
  EXPECT_EQ(bars.title, "The share of dominant offspring for each genotype of each gene of p2");
  EXPECT_EQ(bars.caption,
            "Each bar: the share of dominant offspring with one gene of p2 changed to the genotype under it, every "
            "other gene and input as you entered them. Highlighted: your p2 = aabb, which gives dominant = 0.25.");
  const std::vector<std::string> labels{"AA", "Aa", "aa", "BB", "Bb", "bb"};
  // With p2's first gene set to AA, Aa or aa, the first factor is 1, 0.75 or 0.5, and the
  // unchanged second gene gives 0.5: hence 0.5, 0.375 and 0.25. The second gene gives the same
  // three by symmetry.
  const std::vector<BarSeries> values{BarSeries{"", {0.5, 0.375, 0.25, 0.5, 0.375, 0.25}}};
  // Bars 2 and 5, aa and bb, are the user's own genotype. Their value is already known, which is
  // why six bars cost only four samples.
  const std::vector<std::size_t> highlighted{2, 5};
  // Comparing with a direct call of the drawing function checks the values and labels handed over,
  // not the drawing itself.
  EXPECT_EQ(bars.body, draw_bars(labels, values, highlighted, "Genotype of one gene of p2",
                                 "The share of dominant offspring", s.context.answer_line));
  EXPECT_EQ(figure_fixture::text_of(solves.seen[0], "p2"), "AAbb");
  EXPECT_EQ(figure_fixture::text_of(solves.seen[3], "p2"), "aaBb");

  const DrawnFigure& grid = figures[1];
  EXPECT_EQ(grid.title, "The share of dominant offspring for every genotype of the first gene of p1 and p2");
  EXPECT_EQ(grid.caption,
            "Each cell: the share of dominant offspring with the first gene of p1 (row) and of p2 (column) as "
            "labelled, every other gene and input as you entered them (your p1 = AaBb, p2 = aabb; dominant = "
            "0.25).");
  // Rows AA, Aa, aa of p1 and columns AA, Aa, aa of p2; the user's cell (Aa, aa) is not solved.
  const std::vector<std::vector<double>> cells{{0.5, 0.5, 0.5}, {0.5, 0.375, 0.25}, {0.5, 0.25, 0.0}};
  const std::vector<std::string> rows{"p1 AA", "p1 Aa", "p1 aa"}, columns{"p2 AA", "p2 Aa", "p2 aa"};
  EXPECT_EQ(grid.body, draw_matrix_cells(cells, rows, columns, s.context.answer_line));
  for (std::size_t i = 4; i < 12; ++i)
    EXPECT_FALSE(figure_fixture::text_of(solves.seen[i], "p1") == "AaBb" &&
                 figure_fixture::text_of(solves.seen[i], "p2") == "aabb");
}

TEST(GenotypeFigures, TheUsersOwnHeterozygoteAsTyped) {
  Scenario s("cross", {text_input("p1", "Aa"), text_input("p2", "aA")});
  Scenario::Solves solves;
  auto figures = genotypes(s, 400, solves);
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_NE(figures[0].body.find(">aA</text>"), std::string::npos);
  EXPECT_EQ(count(figures[0].body, "<rect class=\"ovp-b\""), 1u);  // the highlighted bar
  // One gene has three bars, of which one is known, so 2 samples; the grid has nine cells, of
  // which one is known, so 8.
  EXPECT_EQ(solves.seen.size(), 2u + 8u);
}

TEST(GenotypeFigures, GatesAndBudgets) {
  {  // Different gene letters, or a single genotype input: nothing, and no sample.
    Scenario s("cross", {text_input("p1", "Aa"), text_input("p2", "Bb")});
    Scenario::Solves solves;
    EXPECT_TRUE(genotypes(s, 400, solves).empty());
    PlannerContext context = s.context;
    // "A1" is not a genotype, which leaves only one input for the figures to work on. The record
    // is shared with the call above, so its emptiness covers both.
    const std::vector<NamedInput> inputs{text_input("p1", "Aa"), text_input("p2", "A1")};
    context.inputs = inputs;
    Sampler sampler = s.sampler(400, solves);
    EXPECT_TRUE(draw_genotype_figures(sampler, context).empty());
    EXPECT_TRUE(solves.seen.empty());
  }
  {  // Five genes and nine samples: no bars (ten needed), but the grid.
    // Five genes with two unknown bars each need 10 samples, one more than the budget. The bars
    // are skipped before any is spent, which leaves enough for the 8 of the grid.
    Scenario s("cross", {text_input("p1", "AaBbCcDdEe"), text_input("p2", "aabbccddee")});
    Scenario::Solves solves;
    auto figures = genotypes(s, 9, solves);
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_TRUE(figures[0].title.find("first gene") != std::string::npos);
    EXPECT_EQ(solves.seen.size(), 8u);
  }
  {  // Every re-solve refused: one bar of one gene, and one grid cell, are too few.
    Scenario s("cross", {text_input("p1", "Aa"), text_input("p2", "aa")});
    Scenario::Solves solves;
    // Only the user's own result is left for each figure, and a single value has nothing to be
    // compared with.
    solves.refuse = [](const std::vector<NamedInput>&) { return true; };
    EXPECT_TRUE(genotypes(s, 400, solves).empty());
    EXPECT_EQ(solves.seen.size(), 10u);  // the samples are spent all the same
  }
}

}  // namespace
}  // namespace ov
