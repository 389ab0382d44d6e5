// The side panel (search field, results, browse tree), the not-understood panel and the
// model overview, driven through a headless frame with the real capability search.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "headless_ui.hpp"
#include "model_overview.hpp"
#include "orvane/rasterizer.hpp"
#include "page_opener.hpp"
#include "panel_text.hpp"
#include "ov/reader_index.hpp"
#include "side_panel.hpp"
#include "text_fit.hpp"

namespace orvane {
namespace {

using testing::HeadlessUi;
using testing::RecordedThreads;

using testing::kKeyDown;
using testing::kKeyEscape;
using testing::kKeyUp;

using testing::kSearchServices;

// The central page as the page view draws it around these panels.
void central(DesktopApp& app, ToolkitContext& ctx, const Palette& palette, float width) {
  show_not_understood_card(app, ctx, palette);
  // On a CapabilityPage neither branch matches, so the central page draws at most the
  // not-understood card. Tests use that to know that a title found in the frame's text comes from
  // the side panel.
  if (std::holds_alternative<HomePage>(app.page)) show_model_overview(width, app, ctx, palette, kModelId);
  if (const auto* overview = std::get_if<ModelOverviewPage>(&app.page))
    show_model_overview(width, app, ctx, palette, overview->model_id);
}

// Each test calls open() first and then drives `ui`. Setting link_capture makes the drawing code
// record each link's text and rectangle in `links`, which is how a test finds where to click
// without fixed coordinates.
struct Panels : ::testing::Test {
  void SetUp() override {
    // The search cache and the record of openings are reached through free functions and outlive
    // one fixture, so both are emptied before each test.
    clear_search_cache();
    testing::openings().clear();
    links.clear();
    panel::link_capture = &links;
  }
  // The capture pointer refers to a member of this fixture and must be reset before the fixture is
  // destroyed, or later drawing would write through a dangling pointer.
  void TearDown() override { panel::link_capture = nullptr; }
  void open(LaunchOptions options = {}) {
    RegionViews views;
    views.side_panel = &show_side_panel;
    views.central_page = &central;
    views.open_capability = &testing::open_from_page_data;
    ui.create(std::move(options), kSearchServices, views);
    // Clearing here, after creation and before the first frame, lets later checks on the number of
    // bodies count only the threads that the test itself causes.
    RecordedThreads::bodies().clear();  // the warm-up thread
    ui.frame();
  }
  // Ctrl+K, then the text typed into the search field.
  void search_for(const char* text) {
    ui.press(testing::kKeyK, true);
    ui.type(text);
  }
  // Searches anew with the text now in the app, so an index into the result matches
  // search_selection only while that text stays the same.
  std::vector<CatalogHit> hits() { return search_catalog(kSearchServices, ui.app->search_text, kSidePanelHits); }
  // The link drawn with this text in the last frame.
  const panel::LinkRect* link(std::string_view text) {
    // Emptying the list and drawing one frame leaves only rectangles that are current. The
    // returned pointer refers into `links`, so it must be used before another frame is drawn or
    // link() is called again.
    links.clear();
    ui.frame();
    // When the same text is drawn twice, say in the tree and in the overview, the one captured
    // first wins.
    for (const panel::LinkRect& l : links)
      if (l.text == text) return &l;
    return nullptr;
  }
  void click_link(std::string_view text) {
    const panel::LinkRect* l = link(text);
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // after the failure is recorded.
    ASSERT_NE(l, nullptr) << text;
    // The centre is worked out before the click because the click may draw frames, which can add
    // to `links` and move what `l` points to.
    ImVec2 at((l->min.x + l->max.x) * 0.5f, (l->min.y + l->max.y) * 0.5f);
    ui.click(at.x, at.y);
  }
  bool shows(std::string_view text) { return ui.frame_text().find(text) != std::string::npos; }
  HeadlessUi ui;
  std::vector<panel::LinkRect> links;
};

// ---- Search field and results ----

TEST_F(Panels, ABlankSearchShowsTheBrowseTree) {
  open();
  // Home would draw the model overview, whose cards name "Cholesky decomposition", and the check
  // below that closed topics hide it would fail.
  ui.app->page = CapabilityPage{};  // the central page draws nothing
  ui.app->search_text = "  \t";
  std::string text = ui.frame_text();
  EXPECT_NE(text.find("Overview \u00B7 89 capabilities"), std::string::npos) << text;
  EXPECT_NE(text.find("Decompositions"), std::string::npos);
  EXPECT_EQ(text.find("Nothing matches"), std::string::npos);
  EXPECT_EQ(text.find("Cholesky decomposition"), std::string::npos);  // topics start closed
  EXPECT_TRUE(hits().empty());
}

TEST_F(Panels, CtrlKThenDetListsHits) {
  open();
  search_for("det");
  EXPECT_EQ(ui.app->search_text, "det");
  std::string text = ui.frame_text();
  EXPECT_NE(text.find("Determinant of an n x n matrix\nLinear Algebra \u00B7 Determinants"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("Overview \u00B7"), std::string::npos);
}

TEST_F(Panels, NothingMatchesSaysSo) {
  open();
  search_for("qqxzv");
  EXPECT_TRUE(shows("Nothing matches. Try fewer or shorter words."));
}

TEST_F(Panels, ArrowKeysStayInBoundsAndEscapeClears) {
  open();
  search_for("det");
  const std::size_t n = hits().size();
  // With fewer than two hits the unsigned n - 2 below would wrap round, and the move back up could
  // not be told from staying put.
  ASSERT_GE(n, 2u);
  ui.press(kKeyUp);
  EXPECT_EQ(ui.app->search_selection, 0u);
  // From index 0, n - 1 presses reach the last result and the other four must leave it there. With
  // n = 5, eight presses are sent and the selection ends at 4.
  for (std::size_t i = 0; i < n + 3; ++i) ui.press(kKeyDown);
  EXPECT_EQ(ui.app->search_selection, n - 1);
  ui.press(kKeyUp);
  EXPECT_EQ(ui.app->search_selection, n - 2);
  ui.type("e");  // typing starts over at the first result
  EXPECT_EQ(ui.app->search_selection, 0u);
  ui.press(kKeyEscape);
  EXPECT_EQ(ui.app->search_text, "");
  EXPECT_TRUE(shows("Overview \u00B7 89 capabilities"));
}

TEST_F(Panels, EnterOpensTheSelectedResultAndNothingPastTheEnd) {
  open();
  search_for("det");
  std::vector<CatalogHit> found = hits();
  // One step down makes the expected result found[1], so an Enter that ignored the selection and
  // opened the first hit would be caught.
  ui.press(kKeyDown);
  ui.press(testing::kKeyEnter);
  ASSERT_EQ(testing::openings().size(), 1u);
  EXPECT_EQ(testing::openings()[0], found[1].key + " reset");
  EXPECT_EQ(std::get<CapabilityPage>(ui.app->page).key, found[1].key);

  search_for("qqxzv");  // no results
  ui.press(testing::kKeyEnter);
  // The count is still the one from the first Enter, which shows that Enter on an empty result
  // list opens nothing.
  EXPECT_EQ(testing::openings().size(), 1u);
}

TEST_F(Panels, AResultOpenedFromTheSearchIsRevealedInTheTreeOnceTheSearchIsCleared) {
  open();
  search_for("adjugate");
  ASSERT_FALSE(hits().empty());
  // Enter is pressed without moving the selection, so the capability under test has to be the
  // first hit.
  ASSERT_EQ(hits()[0].key, "adjugate");
  ui.press(testing::kKeyEnter);
  ASSERT_TRUE(ui.app->reveal_in_tree.has_value());
  ui.frame();
  EXPECT_TRUE(ui.app->reveal_in_tree.has_value());  // waits while the results show
  // With the text empty the next frame draws the tree, and that frame opens the topic and uses up
  // the pending reveal.
  ui.app->search_text.clear();
  std::string text = ui.frame_text();
  EXPECT_FALSE(ui.app->reveal_in_tree.has_value());
  EXPECT_NE(text.find("Determinant of a 2 x 2 matrix"), std::string::npos) << text;  // its topic is open
  EXPECT_EQ(text.find("Cholesky decomposition"), std::string::npos);                  // the others are not
}

TEST_F(Panels, TheOverviewLinkLeavesACapabilityPageForTheOverviewAtItsTop) {
  open({"linear_algebra/rref", std::nullopt, std::nullopt});
  ASSERT_TRUE(std::holds_alternative<CapabilityPage>(ui.app->page));
  ui.app->scroll_to_top = false;
  click_link("Overview \u00B7 89 capabilities");
  ASSERT_TRUE(std::holds_alternative<ModelOverviewPage>(ui.app->page));
  EXPECT_EQ(std::get<ModelOverviewPage>(ui.app->page).model_id, "linear_algebra");
}

TEST_F(Panels, ATitleWiderThanThePanelEndsWithAnEllipsisAndShowsWholeOnHover) {
  open();
  const std::string title = "Eigenvalues of a general square matrix (QR algorithm)";
  testing::open_from_page_data(*ui.app, ui.ctx, kModelId, "general_eigenvalues", false);  // its topic opens
  std::string text = ui.frame_text();
  EXPECT_NE(text.find("\nEigenvalues of a 2 x 2 matrix\n"), std::string::npos) << text;  // short: whole
  EXPECT_EQ(text.find(title), std::string::npos);
  // The frame's text holds each drawn text on its own line, so the row's shortened title runs from
  // here to the next newline.
  const std::size_t row = text.find("Eigenvalues of a general");
  ASSERT_NE(row, std::string::npos) << text;
  const std::string shown = text.substr(row, text.find('\n', row) - row);
  ASSERT_GT(shown.size(), std::string_view("Eigenvalues of a general").size());
  // size() counts bytes, and the mark takes more than one in UTF-8, so its whole length is
  // removed. What is left must be a prefix of the title, which rfind from position 0 returning 0
  // proves.
  EXPECT_EQ(title.rfind(shown.substr(0, shown.size() - kEllipsis.size()), 0), 0u) << shown;
  EXPECT_TRUE(shown.ends_with(kEllipsis)) << shown;

  const panel::LinkRect* rect = link(shown);
  ASSERT_NE(rect, nullptr);
  ui.mouse_to((rect->min.x + rect->max.x) * 0.5f, (rect->min.y + rect->max.y) * 0.5f);
  EXPECT_TRUE(shows(title));  // in the hover text

  ui.app->side_panel_width = 560.0f;  // room enough: whole, no mark
  // The pointer is moved off the row so that the full title can't come from the hover text. The
  // newlines on both sides require it to be a line of its own.
  ui.mouse_to(900.0f, 500.0f);
  EXPECT_TRUE(shows("\n" + title + "\n"));
}

TEST(SidePanel, TheSelectionTintScalesTheAccent) {
  // All four channels, alpha included, are scaled by about 0.10 in the light theme and 0.22 in the
  // dark one, then rounded: 255 gives 25.5, so 26, and 56.1, so 56.
  EXPECT_EQ(search_selection_tint({100, 200, 255, 255}, false), (Rgba8{10, 20, 26, 26}));
  EXPECT_EQ(search_selection_tint({100, 200, 255, 255}, true), (Rgba8{22, 44, 56, 56}));
}

// Both lines of the chosen result clear 4.5:1 on its tint, drawn over the panel's
// surfaces, in both themes; the other rows keep the muted line.
TEST(SidePanel, TheChosenResultsLinesStandOutFromItsTint) {
  const auto as_figure_colour = [](Rgba8 c) { return FigureColour{c.r, c.g, c.b}; };
  for (const bool dark : {false, true}) {
    const Palette& p = palette_for(dark);
    const Rgba8 tint = search_selection_tint(selection_hue(dark), dark);  // premultiplied
    for (const Rgba8 under : {p.faint, p.panel}) {
      const auto over = [&](std::uint8_t top, std::uint8_t below) {
        // The tint is premultiplied, so its channel is added as it is and only the surface is
        // scaled by the remaining opacity. A tint channel of 10 with alpha 26 over 238 gives 10 +
        // 229 / 255 * 238 = 223.7, so 224.
        return static_cast<std::uint8_t>(std::lround(top + (255 - tint.a) / 255.0 * below));
      };
      const FigureColour shown{over(tint.r, under.r), over(tint.g, under.g), over(tint.b, under.b)};
      for (const Rgba8 ink : {p.text, search_row_detail_ink(p, true, dark)})
        EXPECT_GE(contrast_ratio(as_figure_colour(ink), shown), 4.5) << (dark ? "dark" : "light");
    }
    EXPECT_EQ(search_row_detail_ink(p, false, dark), p.muted);
  }
}

// ---- Not-understood panel ----

TEST_F(Panels, TheNotUnderstoodPanelShowsTheQuestionTheMessageAndTheClosestCapabilities) {
  open();
  ui.app->ask_text = "  what is love ";
  ui.app->not_understood =
      NotUnderstood{std::string(kNotReadMessage), {make_catalog_hit(kModelId, "determinant", "", "", 0.0f)}};
  std::string text = ui.frame_text();
  for (std::string_view line : {std::string_view("Not read"), std::string_view("Your question: what is love\n"),
                                kNotReadMessage, std::string_view("Closest capabilities:"),
                                std::string_view("Determinant of an n x n matrix (Linear Algebra)")})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // The question is read from ask_text at each frame and isn't stored in NotUnderstood, so editing
  // the box changes the echoed line at once.
  ui.app->ask_text = "other words";  // the line follows the Ask box
  EXPECT_TRUE(shows("Your question: other words"));
  click_link("Determinant of an n x n matrix (Linear Algebra)");
  EXPECT_FALSE(ui.app->not_understood.has_value());
  EXPECT_EQ(testing::openings(), (std::vector<std::string>{"determinant reset"}));
}

TEST_F(Panels, AVeryLongQuestionIsEchoedCutSoThatTheRestOfThePanelStaysInView) {
  open();
  ui.app->ask_text = std::string(51200, 'q');
  ui.app->not_understood =
      NotUnderstood{std::string(kNotReadMessage), {make_catalog_hit(kModelId, "determinant", "", "", 0.0f)}};
  std::string text = ui.frame_text();
  EXPECT_NE(text.find("Your question: " + std::string(2000, 'q') + "\u2026\n"), std::string::npos);
  // Together with the check above this fixes the cut at exactly 2000 characters, as no longer run
  // of the letter may appear anywhere in the frame.
  EXPECT_EQ(text.find(std::string(2001, 'q')), std::string::npos);
  const panel::LinkRect* candidate = link("Determinant of an n x n matrix (Linear Algebra)");
  ASSERT_NE(candidate, nullptr);
  EXPECT_LT(candidate->max.y, ImGui::GetIO().DisplaySize.y);
}

// Whatever the user opens next, the panel of the question left unread goes.
TEST_F(Panels, GoingToAnotherPageClosesTheNotUnderstoodPanel) {
  open();
  auto leave_unread = [&] { ui.app->not_understood = NotUnderstood{std::string(kNotReadMessage), {}}; };
  auto expect_closed = [&](const char* way) {
    EXPECT_FALSE(ui.app->not_understood.has_value()) << way;
    EXPECT_FALSE(shows("Not read")) << way;
  };
  // The steps depend on their order, since each starts from the page the last one left. Home
  // supplies the overview link, and opening the adjugate reveals the topic whose tree link is
  // clicked next.
  leave_unread();
  click_link("Adjugate (classical adjoint) of a matrix");  // in the overview on Home
  ASSERT_TRUE(std::holds_alternative<CapabilityPage>(ui.app->page));
  expect_closed("overview");
  leave_unread();
  click_link("Determinant of a 2 x 2 matrix");  // in the tree, its topic revealed
  EXPECT_EQ(std::get<CapabilityPage>(ui.app->page).key, "determinant_2x2");
  expect_closed("tree");
  leave_unread();
  click_link("Overview \u00B7 89 capabilities");
  ASSERT_TRUE(std::holds_alternative<ModelOverviewPage>(ui.app->page));
  expect_closed("the overview link");
  leave_unread();
  search_for("rref");
  ui.press(testing::kKeyEnter);
  EXPECT_EQ(std::get<CapabilityPage>(ui.app->page).key, "rref");
  expect_closed("search");
  leave_unread();
  ui.click(30.0f, 22.0f);  // the title
  ASSERT_TRUE(std::holds_alternative<HomePage>(ui.app->page));
  expect_closed("the title");
}

TEST_F(Panels, ANotUnderstoodPanelWithoutCandidatesHasNoCandidatesLine) {
  open();
  ui.app->not_understood = NotUnderstood{"Type a question, e.g. one of the worked examples.", {}};
  std::string text = ui.frame_text();
  EXPECT_NE(text.find("Not read"), std::string::npos);
  EXPECT_NE(text.find("Type a question, e.g. one of the worked examples."), std::string::npos);
  EXPECT_EQ(text.find("Closest capabilities:"), std::string::npos);
}

// ---- Model overview ----

TEST(Overview, ColumnsFollowTheWidth) {
  // The cases place the change to two columns between 700 and 720 and the change to three between
  // 1079 and 1100. A width of zero still gives one column, and 5000 gives no more than three.
  const std::pair<float, std::size_t> cases[] = {{0, 1}, {359, 1}, {700, 1}, {720, 2}, {1079, 2},
                                                 {1100, 3}, {5000, 3}};
  for (const auto& [w, n] : cases) EXPECT_EQ(overview_columns(w), n) << w;
}

TEST(Overview, TheCountsLineComesFromTheCatalog) {
  ASSERT_FALSE(model_list().empty());
  // This line follows the catalog's contents, so a capability, topic or version change there needs
  // the same change here and in the other tests that spell out these counts.
  EXPECT_EQ(overview_counts_line(model_list()[0]), "89 capabilities in 13 topics \u00B7 version 1.0.3");
}

TEST_F(Panels, OpenWithTheModelAloneShowsItsOverview) {
  open({"linear_algebra/", std::nullopt, std::nullopt});
  ASSERT_TRUE(std::holds_alternative<ModelOverviewPage>(ui.app->page));
  std::string text = ui.frame_text();
  for (std::string_view line :
       {"Mathematics & Statistics", "Linear Algebra", "89 capabilities in 13 topics \u00B7 version 1.0.3",
        "Decompositions", "Cholesky decomposition", "Reduced row echelon form"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(Panels, OpenWithAnUnknownCapabilityStaysHome) {
  open({"linear_algebra/nosuch", std::nullopt, std::nullopt});
  EXPECT_TRUE(std::holds_alternative<HomePage>(ui.app->page));
  // No recorded thread means that the unknown key didn't start a computation.
  EXPECT_TRUE(RecordedThreads::bodies().empty());
  EXPECT_TRUE(shows("89 capabilities in 13 topics"));  // home is this model's overview
}

TEST_F(Panels, TopicCardsStandThreeTwoOrOnePerRow) {
  open();
  for (auto [width, per_row] : {std::pair<float, int>{1100, 3}, {720, 2}, {700, 1}}) {
    links.clear();
    // The test runs its own ImGui frame instead of ui.frame(), so that it can pass the overview
    // any width. Begin and End, and NewFrame and Render, must stay paired for the next round of
    // the loop.
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width + 40.0f, 4000.0f));
    ImGui::Begin("overview-test", nullptr, ImGuiWindowFlags_NoScrollbar);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX());
    show_model_overview(width, *ui.app, ui.ctx, palette_for(false), kModelId);
    ImGui::End();
    ImGui::Render();
    // The first link of each topic card, in topic order.
    std::vector<float> tops;
    const IndexModel& model = model_list()[0];
    // At most one position is taken per topic, so tops[i] belongs to topic i. The size check below
    // fails if a topic's first link was not drawn.
    for (const IndexTopic& t : model.topics) {
      for (const panel::LinkRect& l : links)
        if (l.text == t.caps[0].title) {
          tops.push_back(l.min.y);
          break;
        }
    }
    ASSERT_EQ(tops.size(), model.topics.size());
    // Cards in one row share the same top, so the run of equal values at the start is the number
    // per row: tops of 50, 50, 200 would give 2.
    int same = 1;
    while (same < static_cast<int>(tops.size()) && tops[same] == tops[0]) ++same;
    EXPECT_EQ(same, per_row) << width;
  }
}

TEST_F(Panels, ACapabilityLinkOfTheOverviewOpensItAndComputesItsExample) {
  open();
  click_link("Cholesky decomposition");
  EXPECT_EQ(testing::openings(), (std::vector<std::string>{"cholesky reset"}));
  ASSERT_TRUE(std::holds_alternative<CapabilityPage>(ui.app->page));
  // The example's computation is held as a recorded body, so the page is still busy and exactly
  // one body is waiting.
  EXPECT_TRUE(std::get<CapabilityPage>(ui.app->page).busy);
  EXPECT_EQ(RecordedThreads::bodies().size(), 1u);
}

TEST_F(Panels, AModelTheCatalogDoesNotHoldDrawsNothing) {
  open();
  ui.app->page = ModelOverviewPage{"physics"};
  std::string text = ui.frame_text();
  // The tree's own link reads "89 capabilities" without "in", so it can't match here; only the
  // overview's counts line could.
  EXPECT_EQ(text.find("capabilities in"), std::string::npos);
  EXPECT_EQ(text.find("Cholesky decomposition"), std::string::npos);
}

}  // namespace
}  // namespace orvane
