// The capability page as the user meets it: opening a capability, the form, computing,
// the outcome with its answer lines, the figures, and the texts of each, drawn headless.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <functional>
#include <span>
#include <limits>

#include "capability_form.hpp"
#include "capability_page.hpp"
#include "headless_ui.hpp"
#include "orvane/compute_bridge.hpp"
#include "ov/ask.hpp"
#include "ov/reader_index.hpp"
#include "model_overview.hpp"
#include "page_view.hpp"
#include "question_routing.hpp"
#include "page_widgets.hpp"
#include "reading_lines.hpp"

namespace orvane {
namespace {

using testing::HeadlessUi;
using testing::RecordedThreads;

// ---- Services: the real compute bridge, figures as small images -------------------

std::vector<std::string>& requests() {
  static std::vector<std::string> sent;
  return sent;
}
ComputeResult recorded_compute(const la::ModelRegistration& registration, const CapabilityPageData& request) {
  requests().push_back(write_solve_request(request));
  return compute_result(registration, request);
}
std::vector<FigureImage> figures_with_one_missing(ModelAccessor, std::string_view, bool, float) {
  std::vector<FigureImage> out(2);
  out[0].slug = "adjugate-live-1";
  out[0].title = "Entries of adj(A)";
  out[0].caption = "Each cell is one cofactor, signed by (-1)^(i + j).";
  auto image = std::make_shared<RasterImage>();
  image->width = 400;
  image->height = 200;
  image->pixels.assign(400 * 200 * 4, 7);
  out[0].image = image;
  out[1].slug = "adjugate-live-2";
  out[1].title = "Second figure";
  return out;
}
const WorkerServices kPageServices{&recorded_compute, &figures_with_one_missing, nullptr, nullptr};

// A result handed straight to the page, as a worker would send it.
ComputeResult solved_with(AnswerLine line) {
  ComputeResult r;
  r.outcome = "SOLVED";
  r.solved = true;
  r.lines.push_back(std::move(line));
  r.method = "Cofactor expansion.";
  r.assumptions = {"A is square", "entries are exact"};
  r.explanation = "The adjugate is the transpose of the cofactor matrix.";
  r.elapsed_ms = 0.5;
  return r;
}

struct Page : ::testing::Test {
  void SetUp() override {
    requests().clear();
    ImGui::SetClipboardText("");
    RegionViews views;
    views.central_page = &show_central_page;
    views.open_capability = &open_capability;
    ui.create({}, kPageServices, views);
    RecordedThreads::bodies().clear();  // the warm-up thread
  }
  void open(std::string_view key, bool reset) { open_capability(*ui.app, ui.ctx, kModelId, key, reset); }
  CapabilityPage& page() { return std::get<CapabilityPage>(ui.app->page); }
  // Runs the waiting worker threads and applies what they send.
  void finish() {
    RecordedThreads::run_all();
    ui.frame();
  }
  void show(ComputeResult result) {
    ui.app->results_tx.send(Computed{std::move(result), {}, ui.app->generation, ui.app->dark});
    ui.frame();
  }
  // Where a named widget was drawn in the last frame.
  ImVec2 centre_of(const std::string& name) {
    std::vector<panel::LinkRect> rects;
    panel::link_capture = &rects;
    ui.frame();
    panel::link_capture = nullptr;
    for (const panel::LinkRect& r : rects)
      if (r.text == name) return ImVec2((r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f);
    ADD_FAILURE() << "no widget " << name;
    return ImVec2(-100.0f, -100.0f);
  }
  void click(const std::string& name) {
    ImVec2 at = centre_of(name);
    ui.click(at.x, at.y);
  }
  HeadlessUi ui{1320.0f, 2400.0f};  // tall enough to show every card without scrolling
};

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// ---- Opening a capability ----

TEST_F(Page, OpeningACapabilityShowsItsWorkedExampleAndComputesIt) {
  ui.app->question_capability = ModelRef{"linear_algebra", "adjugate"};
  std::uint64_t before = ui.app->generation;
  open("adjugate", true);
  ASSERT_TRUE(std::holds_alternative<CapabilityPage>(ui.app->page));
  EXPECT_EQ(page().title, "Adjugate (classical adjoint) of a matrix");
  EXPECT_EQ(page().topic, "Determinants");
  ASSERT_NE(page().cap_data, nullptr);
  ASSERT_FALSE(page().data.inputs.empty());
  EXPECT_EQ(page().data.inputs[0].symbol, "A");
  EXPECT_EQ(page().data.inputs[0].value, page().data.inputs[0].example_value);
  EXPECT_TRUE(page().busy);
  EXPECT_EQ(ui.app->generation, before + 2);  // the new page, then its computation
  EXPECT_EQ(RecordedThreads::bodies().size(), 1u);
  EXPECT_FALSE(ui.app->question_capability.has_value());
  ASSERT_TRUE(ui.app->reveal_in_tree.has_value());
  EXPECT_EQ(ui.app->reveal_in_tree->key, "adjugate");
  EXPECT_TRUE(ui.app->scroll_to_top);

  finish();
  std::string text = ui.frame_text();
  for (std::string_view part : {"Linear Algebra \u00B7 Determinants", "Adjugate (classical adjoint) of a matrix",
                                "Compute", "Fill in the inputs (prefilled with a worked example), then press Compute.",
                                "Answer", "Figures for these inputs", "Entries of adj(A)",
                                "Each cell is one cofactor, signed by (-1)^(i + j).", "This figure could not be drawn."})
    EXPECT_TRUE(contains(text, part)) << part << "\nnot in:\n" << text;
  EXPECT_FALSE(contains(text, "Not computed"));
  ASSERT_EQ(page().figure_textures.size(), 2u);
}

TEST_F(Page, OpeningWithoutResetComputesNothing) {
  open("adjugate", false);
  EXPECT_FALSE(page().busy);
  EXPECT_TRUE(RecordedThreads::bodies().empty());
  std::string text = ui.frame_text();
  EXPECT_FALSE(contains(text, "Answer"));
  EXPECT_FALSE(contains(text, "No figure is drawn"));
}

TEST_F(Page, AnUnknownKeyOrAnotherModelLeavesThePageAsItWas) {
  open("adjugate", false);
  std::uint64_t generation = ui.app->generation;
  open_capability(*ui.app, ui.ctx, "linear_algebra", "nosuch", true);
  open_capability(*ui.app, ui.ctx, "physics", "adjugate", true);
  EXPECT_EQ(page().key, "adjugate");
  EXPECT_EQ(ui.app->generation, generation);
  EXPECT_TRUE(RecordedThreads::bodies().empty());
}

TEST_F(Page, ABlankMatrixIsSentAsNoInputAndTheRefusalIsNotComputed) {
  open("adjugate", false);
  page().data.inputs[0].value = "";
  ui.frame();
  click("Compute");
  ASSERT_EQ(RecordedThreads::bodies().size(), 1u);
  finish();
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_EQ(requests()[0], R"({"key":"adjugate","inputs":{},"target":null})");
  ASSERT_TRUE(page().result.has_value());
  EXPECT_FALSE(page().result->solved);
  std::string text = ui.frame_text();
  EXPECT_TRUE(contains(text, "Not computed")) << text;
  EXPECT_TRUE(contains(text, page().result->message)) << text;
  EXPECT_FALSE(contains(text, "No figure is drawn"));
  EXPECT_FALSE(contains(text, "Computed in"));
}

// ---- The form's buttons and fields ----

TEST_F(Page, ComputeIsDisabledWhileBusyAndResetStillStartsTheWorkedExample) {
  open("adjugate", true);
  ASSERT_TRUE(page().busy);
  page().data.inputs[0].value = "[[5]]";
  ui.frame();
  click("Compute");
  EXPECT_EQ(RecordedThreads::bodies().size(), 1u);  // only the opening computation
  std::string text = ui.frame_text();
  EXPECT_FALSE(contains(text, "No figure is drawn"));  // busy
  click("Reset");
  EXPECT_EQ(RecordedThreads::bodies().size(), 2u);
  EXPECT_EQ(page().data.inputs[0].value, page().data.inputs[0].example_value);
  EXPECT_TRUE(page().busy);
}

TEST_F(Page, EnterInAValueFieldComputes) {
  open("adjugate", false);
  ui.app->focus_input = "A";
  ui.frame();
  EXPECT_FALSE(ui.app->focus_input.has_value());  // taken by the page
  ui.frame();
  ui.frame();
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);  // the field of A has the keyboard
  ui.press(testing::kKeyEnter);
  EXPECT_EQ(RecordedThreads::bodies().size(), 1u);
  EXPECT_TRUE(page().busy);
}

TEST(PageForm, ColumnsFollowTheAvailableWidth) {
  const std::pair<float, int> cases[] = {{700.0f, 2},  {1000.0f, 3}, {200.0f, 1}, {329.9f, 1}, {330.0f, 1},
                                         {660.0f, 2}, {5000.0f, 3}, {0.0f, 1},   {std::nanf(""), 1}};
  for (auto [width, columns] : cases) EXPECT_EQ(form_columns(width), columns) << width;
}

TEST(PageForm, HintsAndChooserTextsFollowTheRow) {
  FormInput row;
  row.type = "number";
  EXPECT_STREQ(value_field_hint(row), "");
  row.required = false;
  EXPECT_STREQ(value_field_hint(row), "leave empty for the default");
  row.type = "vector";
  EXPECT_STREQ(value_field_hint(row), "e.g. 1, 2, 3");
  row.type = "matrix";
  EXPECT_STREQ(value_field_hint(row), "e.g. [[1, 2], [3, 4]]");
  row.type = "choice";
  EXPECT_EQ(choice_chooser_text(row), "\u2014 default \u2014");
  row.required = true;
  EXPECT_EQ(choice_chooser_text(row), "\u2014 choose \u2014");
  row.value = "lower";
  EXPECT_EQ(choice_chooser_text(row), "lower");
}

TEST(PageForm, TheFindChooserNamesTheTargetRow) {
  CapabilityPageData data;
  data.inputs.resize(2);
  data.inputs[0].symbol = "v";
  data.inputs[0].meaning = "speed";
  data.inputs[1].symbol = "t";
  data.inputs[1].meaning = "time";
  EXPECT_EQ(find_chooser_text(data), "");
  data.target = "t";
  EXPECT_EQ(find_chooser_text(data), "t \u2014 time");
  data.target = "x";
  EXPECT_EQ(find_chooser_text(data), "x");
}

TEST(PageForm, ResetPutsTheWorkedExampleBack) {
  CapabilityPageData data;
  data.inputs.resize(1);
  data.inputs[0].example_value = "3";
  data.inputs[0].example_unit = "kg";
  data.inputs[0].value = "9";
  data.inputs[0].unit = "g";
  data.example_target = "E";
  data.target = "m";
  reset_to_example(data);
  EXPECT_EQ(data.inputs[0].value, "3");
  EXPECT_EQ(data.inputs[0].unit, "kg");
  EXPECT_EQ(data.target, "E");
}

// The form says it is prefilled with a worked example only while it holds one: a value,
// a unit or a target changed, a form emptied by a question, or one a question filled with
// values that happen to be the example's, is the user's own.
TEST(PageForm, TheHintNamesTheWorkedExampleOnlyWhileTheFormHoldsIt) {
  constexpr const char* kExample = "Fill in the inputs (prefilled with a worked example), then press Compute.";
  constexpr const char* kOwn = "Fill in the inputs, then press Compute.";
  CapabilityPageData example;
  example.inputs.resize(2);
  example.inputs[0].value = example.inputs[0].example_value = "[[1, 2], [3, 4]]";
  example.inputs[1].value = example.inputs[1].example_value = "2";
  example.inputs[1].unit = example.inputs[1].example_unit = "m";
  struct Case {
    const char* what;
    std::function<void(CapabilityPageData&)> change;
    const char* hint;
  } cases[] = {
      {"the worked example", [](CapabilityPageData&) {}, kExample},
      {"a value changed", [](CapabilityPageData& d) { d.inputs[0].value = "[[5]]"; }, kOwn},
      {"a value emptied", [](CapabilityPageData& d) { d.inputs[1].value.clear(); }, kOwn},
      {"a unit changed", [](CapabilityPageData& d) { d.inputs[1].unit = "cm"; }, kOwn},
      {"another target", [](CapabilityPageData& d) { d.target = "x"; }, kOwn},
      {"changed and put back", [](CapabilityPageData& d) { d.inputs[0].value = "[[5]]"; reset_to_example(d); },
       kExample},
      {"the example's values from a question", [](CapabilityPageData& d) { d.from_question = true; }, kOwn},
      {"a question's values, then Reset", [](CapabilityPageData& d) { d.from_question = true; reset_to_example(d); },
       kExample},
  };
  for (const Case& c : cases) {
    CapabilityPageData data = example;
    c.change(data);
    EXPECT_STREQ(form_hint(data), c.hint) << c.what;
    data.target_choice = true;  // a quantity to choose says how, whatever the form holds
    EXPECT_STREQ(form_hint(data),
                 "Choose the quantity to find, fill in the others (any unit of the right kind), then press Compute.")
        << c.what;
  }
}

// A hand-made page with a target choice, an optional number, choices and a unit.
CapabilityPage formula_page() {
  CapabilityPage page;
  page.key = "kinetic_energy";
  page.title = "Kinetic energy";
  page.data.key = page.key;
  page.data.model = kModelId;
  page.data.target_choice = true;
  page.data.target = "E";
  auto row = [](std::string symbol, std::string meaning, std::string type, bool required, std::string kind_unit) {
    FormInput r;
    r.symbol = std::move(symbol);
    r.meaning = std::move(meaning);
    r.type = std::move(type);
    r.required = required;
    r.kind_unit = std::move(kind_unit);
    return r;
  };
  page.data.inputs.push_back(row("E", "energy", "number", true, "J"));
  page.data.inputs.push_back(row("m", "mass", "number", true, "kg"));
  page.data.inputs.push_back(row("c", "scale", "number", false, "1"));
  FormInput mode = row("mode", "rounding", "choice", false, "");
  mode.choices = {"up", "down"};
  page.data.inputs.push_back(mode);
  page.data.inputs.push_back(row("exact", "exact arithmetic", "boolean", true, ""));
  page.registration = &la::linear_algebra_registration();
  return page;
}

TEST_F(Page, TheFormShowsEveryRowButTheTargetWithItsHintsAndChoosers) {
  show_capability_page(*ui.app, formula_page());
  std::string text = ui.frame_text();
  for (std::string_view part :
       {"Choose the quantity to find, fill in the others (any unit of the right kind), then press Compute.", "Find",
        "E \u2014 energy", "mass", "scale (optional)", "leave empty for the default", "rounding (optional)",
        "\u2014 default \u2014", "\u2014 choose \u2014", "Runs on this computer, offline."})
    EXPECT_TRUE(contains(text, part)) << part << "\nnot in:\n" << text;
  EXPECT_FALSE(contains(text, "energy (optional)"));
  EXPECT_FALSE(contains(text, "\nE\n"));  // the target's own row is not in the form
  std::vector<panel::LinkRect> rects;
  panel::link_capture = &rects;
  ui.frame();
  panel::link_capture = nullptr;
  auto has = [&](const std::string& name) {
    return std::any_of(rects.begin(), rects.end(), [&](const panel::LinkRect& r) { return r.text == name; });
  };
  EXPECT_TRUE(has("unit m"));    // a kind with a unit of its own
  EXPECT_FALSE(has("unit c"));   // a plain number
  EXPECT_FALSE(has("value E"));  // the target
  EXPECT_TRUE(has("value m"));
}

TEST_F(Page, EnterInAUnitFieldComputesAlsoWhileBusy) {
  show_capability_page(*ui.app, formula_page());
  page().busy = true;
  ui.frame();
  ImVec2 at = centre_of("unit m");
  ui.click(at.x, at.y);
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);
  ui.press(testing::kKeyEnter);
  EXPECT_EQ(RecordedThreads::bodies().size(), 1u);
}

// ---- Choosers ----

TEST_F(Page, ChoiceListsOfferTheDefaultOnlyForOptionalInputs) {
  struct Case {
    std::vector<std::string> options;
    bool required;
    std::string value;
    const char* expected_rows;
  };
  const Case cases[] = {
      {{"true", "false"}, true, "", "true\nfalse\n"},
      {{"up", "down"}, false, "", "\u2014 default \u2014\nup\ndown\n"},
  };
  for (const Case& c : cases) {
    std::string drawn;
    text_capture = &drawn;
    ImGui::NewFrame();
    ImGui::Begin("list");
    std::string value = c.value;
    EXPECT_FALSE(show_choice_options(c.options, c.required, value));
    ImGui::End();
    ImGui::EndFrame();
    text_capture = nullptr;
    EXPECT_EQ(drawn, c.expected_rows);
  }
}

// Draws the "Find" list in a window of its own for a few frames and clicks one row.
std::optional<std::string> choose_target(std::span<const FormInput> rows,
                                         std::optional<std::string> target, const std::string& row_text,
                                         int* changes) {
  auto draw = [&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 300));
    ImGui::Begin("find-list");
    if (show_target_options(rows, target)) ++*changes;
    ImGui::End();
  };
  std::vector<panel::LinkRect> rects;
  panel::link_capture = &rects;
  ImGui::NewFrame();
  draw();
  ImGui::Render();
  panel::link_capture = nullptr;
  ImVec2 at(-1, -1);
  for (const auto& r : rects)
    if (r.text == row_text) at = ImVec2((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = at;
  for (bool down : {false, true, false}) {
    io.MouseDown[0] = down;
    ImGui::NewFrame();
    draw();
    ImGui::Render();
  }
  return target;
}

TEST(PageChoosers, TheFindListSetsTheTargetOnlyWhenItChanges) {
  HeadlessUi ui;  // the context the list is drawn in
  ui.build_atlas();
  std::vector<FormInput> rows(2);
  rows[0].symbol = "v";
  rows[0].meaning = "speed";
  rows[1].symbol = "t";
  rows[1].meaning = "time";
  int changes = 0;
  EXPECT_EQ(choose_target(rows, std::nullopt, "t \u2014 time", &changes), "t");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(choose_target(rows, "t", "t \u2014 time", &changes), "t");  // the selected row again
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(choose_target(rows, "t", "v \u2014 speed", &changes), "v");
  EXPECT_EQ(changes, 2);
}

TEST(PageTexts, AReadingOfAnotherModelNamesItsModel) {
  CatalogHit own{"adjugate", "Adjugate", "Determinants", "Linear Algebra", "linear_algebra", 0.0f};
  CatalogHit other{"energy", "Kinetic energy", "Mechanics", "Physics", "physics", 0.0f};
  EXPECT_EQ(other_reading_text(own, "linear_algebra"), "Adjugate");
  EXPECT_EQ(other_reading_text(other, "linear_algebra"), "Kinetic energy (Physics)");
  FormInput row;
  row.symbol = "A";
  row.meaning = "the matrix";
  EXPECT_EQ(target_option_text(row), "A \u2014 the matrix");
}

// ---- Outcome and answer lines ----

TEST(PageTexts, OutcomeHeadingsFollowTheCode) {
  const std::pair<const char*, const char*> cases[] = {
      {"SOLVED", "Answer"},
      {"AMBIGUOUS", "More than one reading"},
      {"NO_SOLUTION", "No admissible answer"},
      {"OUT_OF_SCOPE", "Outside this model"},
      {"INVALID_INPUT", "An input cannot be used"},
      {"MISSING_INPUT", "A value is missing"},
      {"UNRECOGNIZED_FORMAT", "Not understood"},
      {"NEEDS_INPUT", "Not computed"},
      {"INTERNAL_ERROR", "Not computed"},
      {"", "Not computed"},
      {"solved", "Not computed"},
  };
  for (auto [code, heading] : cases) EXPECT_EQ(outcome_heading(code), heading) << code;
}

TEST(PageTexts, TimesKeepTwoOneOrNoDecimals) {
  const std::pair<double, const char*> cases[] = {
      {0.5, "0.50 ms"},    {0.0, "0.00 ms"},  {0.999, "1.00 ms"}, {1.0, "1.0 ms"},
      {12.34, "12.3 ms"},  {99.94, "99.9 ms"}, {100.0, "100 ms"}, {250.4, "250 ms"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN ms"},       {std::numeric_limits<double>::infinity(), "inf ms"},
  };
  for (auto [ms, text] : cases) EXPECT_EQ(elapsed_text(ms), text) << ms;
}

TEST(PageTexts, LongValuesAreCutAtFifteenHundredCharacters) {
  EXPECT_EQ(shown_value_text(std::string(1500, '7')), std::string(1500, '7'));
  EXPECT_EQ(shown_value_text(std::string(1501, '7')), std::string(1500, '7') + " \u2026");
  std::string greek;
  for (int i = 0; i < 1501; ++i) greek += "\u03BB";  // two bytes each: characters are counted
  std::string cut;
  for (int i = 0; i < 1500; ++i) cut += "\u03BB";
  EXPECT_EQ(shown_value_text(greek), cut + " \u2026");
  EXPECT_EQ(shown_value_text(""), "");
}

TEST(PageTexts, CopyAppendsTheUnitOnlyWhenThereIsOne) {
  AnswerLine line{"d", "", "1.5", "1.4999999999999999", "m"};
  EXPECT_EQ(copied_text(line), "1.4999999999999999 m");
  line.unit.clear();
  EXPECT_EQ(copied_text(line), "1.4999999999999999");
}

TEST(PageTexts, FiguresGoTwoInARowFromNineHundredPoints) {
  EXPECT_EQ(figures_per_row(899.9f), 1);
  EXPECT_EQ(figures_per_row(900.0f), 2);
  EXPECT_EQ(figures_per_row(300.0f), 1);
}

// Two figures to a row: when the left card's caption wraps to more lines than its
// neighbour's, the next row still starts below the left card, the gap after it.
TEST_F(Page, AFigureRowIsAsTallAsItsTallestCard) {
  open("adjugate", false);
  std::vector<FigureImage> figures(3);
  const char* titles[] = {"Tall", "Short", "Next row"};
  for (std::size_t i = 0; i < figures.size(); ++i) {
    figures[i].title = titles[i];
    auto image = std::make_shared<RasterImage>();
    image->width = 400;
    image->height = 200;
    image->pixels.assign(400 * 200 * 4, 7);
    figures[i].image = image;
  }
  std::string caption;
  for (int i = 0; i < 30; ++i) caption += "A caption long enough to wrap onto several lines. ";
  figures[0].caption = caption;
  figures[1].caption = "One line.";
  ui.app->results_tx.send(Computed{solved_with({"d", "", "1", "1", ""}), std::move(figures), ui.app->generation,
                                   ui.app->dark});
  std::vector<panel::LinkRect> rects;
  panel::link_capture = &rects;
  ui.frame();
  panel::link_capture = nullptr;
  const auto card = [&](const std::string& title) {
    for (const panel::LinkRect& r : rects)
      if (r.text == title) return r;
    ADD_FAILURE() << "no card " << title;
    return panel::LinkRect{};
  };
  const panel::LinkRect tall = card("Tall"), short_card = card("Short"), next = card("Next row");
  EXPECT_FLOAT_EQ(short_card.min.y, tall.min.y);  // side by side
  EXPECT_GT(tall.max.y - tall.min.y, short_card.max.y - short_card.min.y + 50.0f);
  EXPECT_LT(next.min.x, short_card.min.x);  // the next row starts at the left
  EXPECT_GE(next.min.y, tall.max.y + 8.0f);
}

TEST_F(Page, ASolvedResultShowsItsLinesMethodAssumptionsTimeAndExplanation) {
  open("adjugate", false);
  show(solved_with({"d", "distance", "1.5", "1.4999999999999999", "m"}));
  std::string text = ui.frame_text();
  for (std::string_view part : {"Answer", "d", " = ", "1.5", " m", "distance", "Cofactor expansion.",
                                "Assumes: A is square; entries are exact", "Computed in 0.50 ms on this computer.",
                                "What this means", "The adjugate is the transpose of the cofactor matrix.",
                                "No figure is drawn for these inputs."})
    EXPECT_TRUE(contains(text, part)) << part << "\nnot in:\n" << text;
}

TEST_F(Page, CopyPutsEveryDigitAndTheUnitOnTheClipboard) {
  open("adjugate", false);
  show(solved_with({"d", "", "3.14", "3.14159265358979323846", "m"}));
  click("Copy");
  EXPECT_STREQ(ImGui::GetClipboardText(), "3.14159265358979323846 m");
}

TEST_F(Page, AVeryLongValueIsShownCutButCopiedWhole) {
  open("adjugate", false);
  const std::string digits(1501, '9');
  show(solved_with({"x", "", digits, digits, ""}));
  std::string text = ui.frame_text();
  EXPECT_TRUE(contains(text, std::string(1500, '9') + " \u2026"));
  EXPECT_FALSE(contains(text, digits));
  click("Copy");
  EXPECT_EQ(std::string(ImGui::GetClipboardText()), digits);
}

// Every digit of a large answer (the 100 entries of a 10 x 10 matrix) is one line far
// wider than the window: its hover text wraps inside the window instead.
TEST_F(Page, TheHoverOfALargeAnswerWrapsInsideTheWindow) {
  open("adjugate", false);
  std::string full = "[";
  for (int row = 0; row < 10; ++row) {
    full += row == 0 ? "[" : ", [";
    for (int column = 0; column < 10; ++column) full += (column == 0 ? "" : ", ") + std::string("0.12345678901234567");
    full += "]";
  }
  full += "]";
  show(solved_with({"U", "", "[[0.123, ...]]", full, ""}));
  const ImVec2 copy = centre_of("Copy");
  ui.mouse_to(copy.x - 80.0f, copy.y);  // on the answer's line, left of its button
  ui.frame();  // the hover text's first frame measures it; the next places it
  ImGuiWindow* hover = ImGui::FindWindowByName("##Tooltip_00");
  ASSERT_NE(hover, nullptr);
  ASSERT_TRUE(hover->Active);
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  EXPECT_GE(hover->Pos.x, viewport->Pos.x);
  EXPECT_LE(hover->Pos.x + hover->Size.x, viewport->Pos.x + viewport->Size.x);
  // 2,100 characters in lines of at most the window's width: more than ten lines.
  EXPECT_GT(hover->Size.y, 10.0f * ImGui::GetTextLineHeight());
}

TEST_F(Page, ANeedsInputOutcomeIsNotComputedAndShowsOnlyItsMessage) {
  open("adjugate", false);
  ComputeResult r;
  r.outcome = "NEEDS_INPUT";
  r.message = "A: a value is needed.";
  show(r);
  std::string text = ui.frame_text();
  EXPECT_TRUE(contains(text, "Not computed"));
  EXPECT_TRUE(contains(text, "A: a value is needed."));
  EXPECT_FALSE(contains(text, "Computed in"));
  EXPECT_FALSE(contains(text, "No figure is drawn"));
}

// ---- The central panel ----

TEST_F(Page, HomeAndAModelsPageShowTheOverviewAndAnUnreadQuestionComesFirst) {
  const std::string counts = overview_counts_line(model_list().front());
  EXPECT_TRUE(contains(ui.frame_text(), counts));
  ui.app->page = ModelOverviewPage{"linear_algebra"};
  EXPECT_TRUE(contains(ui.frame_text(), counts));
  ui.app->page = ModelOverviewPage{"nosuch"};
  EXPECT_FALSE(contains(ui.frame_text(), counts));

  open("adjugate", false);
  ui.app->ask_text = "what is love";
  ui.app->not_understood = NotUnderstood{std::string(kNotReadMessage), {}};
  std::string text = ui.frame_text();
  const std::size_t message = text.find(kNotReadMessage), title = text.find("Adjugate (classical adjoint)");
  ASSERT_NE(message, std::string::npos) << text;
  ASSERT_NE(title, std::string::npos);
  EXPECT_LT(message, title);  // the panel above the page, which stays
}

// ---- The reading of a question ----

RoutedQuestion adjugate_question(bool complete) {
  RoutedQuestion q;
  q.question = "Find the adjugate of [[1, 2], [3, 4]].";
  q.capability = make_catalog_hit(kModelId, "adjugate", "", "", 3.0f);
  if (complete) {
    q.inputs.push_back({"A", "[[1, 2], [3, 4]]", "", ""});
    q.outcome = "SOLVED";
    q.answered = true;
  } else {
    q.outcome = "NEEDS_INPUT";
    q.message = "I need the matrix A.";
    q.needs = {"A"};
  }
  q.alternatives.push_back(make_catalog_hit(kModelId, "determinant", "", "", 0.0f));
  return q;
}

struct Reading : Page {
  void ask(bool complete) {
    ui.app->ask_text = "  Find the adjugate of [[1, 2], [3, 4]]. ";
    ui.app->routed = adjugate_question(complete);
    apply_routed_question(*ui.app, ui.ctx, kModelId, "adjugate");
  }
};

TEST_F(Reading, ACompleteReadingFillsTheFormComputesAndSaysHowItWasRead) {
  ask(true);
  EXPECT_EQ(page().data.inputs[0].value, "[[1, 2], [3, 4]]");
  EXPECT_TRUE(page().busy);
  finish();
  std::string text = ui.frame_text();
  for (std::string_view part :
       {"Read as:", "Adjugate (classical adjoint) of a matrix", "Your question: Find the adjugate of [[1, 2], [3, 4]].",
        "Read from the question: A = [[1, 2], [3, 4]].", "Or read as:", "Answer"})
    EXPECT_TRUE(contains(text, part)) << part << "\nnot in:\n" << text;
  EXPECT_FALSE(contains(text, "(your choice)"));
  ASSERT_EQ(page().result->lines.size(), 1u);
  EXPECT_EQ(page().result->lines[0].value_text, "[[4, -2], [-3, 1]]");
  // A new question being typed stands over no reading: the card names the question its
  // answer was read from.
  ui.app->ask_text = "Find the trace of [[5]]";
  text = ui.frame_text();
  EXPECT_TRUE(contains(text, "Your question: Find the adjugate of [[1, 2], [3, 4]].")) << text;
  EXPECT_FALSE(contains(text, "Find the trace")) << text;
}

TEST_F(Reading, AnIncompleteReadingShowsTheMessageAndFocusesTheNeededInput) {
  ask(false);
  EXPECT_FALSE(page().busy);
  EXPECT_TRUE(RecordedThreads::bodies().empty());
  EXPECT_EQ(page().data.inputs[0].value, "");
  std::string text = ui.frame_text();
  EXPECT_TRUE(contains(text, "I need the matrix A.")) << text;
  EXPECT_FALSE(contains(text, "Read from the question"));
  // The form holds nothing of the worked example.
  EXPECT_TRUE(contains(text, "Fill in the inputs, then press Compute.")) << text;
  EXPECT_FALSE(contains(text, "prefilled"));
  ui.frame();
  ui.frame();
  EXPECT_TRUE(ImGui::GetIO().WantTextInput);  // the field of A has the keyboard
}

TEST_F(Reading, AnotherReadingChosenKeepsTheCardAndSaysItIsTheUsersChoice) {
  ask(true);
  RecordedThreads::bodies().clear();
  std::string text = ui.frame_text();
  const std::string determinant = ui.app->routed->alternatives[0].title;
  ASSERT_TRUE(contains(text, determinant));
  click(determinant);
  EXPECT_EQ(page().key, "determinant");
  text = ui.frame_text();
  EXPECT_TRUE(contains(text, "(your choice)")) << text;
  EXPECT_TRUE(contains(text, "Adjugate (classical adjoint) of a matrix"));  // offered back under "Or read as:"
  EXPECT_FALSE(contains(text, "Read from the question"));  // only for the question's own reading
  EXPECT_EQ(RecordedThreads::bodies().size(), 1u);  // A read from the question fills determinant's A too
  EXPECT_EQ(page().data.inputs[0].value, "[[1, 2], [3, 4]]");
}

// Once the form computes other values than the question filled in, the card no longer
// presents what it read as what was computed, and the reader's words on a value the user
// has since given are spent; computing the question's own values again restores it.
TEST_F(Reading, AFormComputedWithOtherValuesSaysTheyAreNotThoseRead) {
  const std::string edited(kEditedInputsLine);
  struct Case {
    bool complete;             // the question gave A
    const char* typed;         // into A's field before Compute
    bool edited;
    const char* spoken_of;     // a line of the card, kept or spent
    bool spoken_kept;
  } cases[] = {
      {true, "[[1, 2], [3, 5]]", true, "Read from the question: A = [[1, 2], [3, 4]].", true},
      {true, "[[1, 2], [3, 4]]", false, "Read from the question: A = [[1, 2], [3, 4]].", true},
      {false, "[[5]]", true, "I need the matrix A.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ask(c.complete);
    ui.app->focus_input.reset();  // a field being edited would keep its own text
    finish();
    ASSERT_FALSE(contains(ui.frame_text(), edited));
    page().data.inputs[0].value = c.typed;
    ui.frame();
    click("Compute");
    finish();
    const std::string text = ui.frame_text();
    EXPECT_TRUE(contains(text, "Your question: Find the adjugate of [[1, 2], [3, 4]].")) << text;
    EXPECT_EQ(contains(text, edited), c.edited) << text;
    EXPECT_EQ(contains(text, c.spoken_of), c.spoken_kept) << text;
  }
}

TEST_F(Reading, OpeningACapabilityFromElsewhereRemovesTheReadingCard) {
  ask(true);
  open("adjugate", true);
  std::string text = ui.frame_text();
  EXPECT_FALSE(contains(text, "Read as:"));
  EXPECT_FALSE(contains(text, "Your question:"));
}

// ---- A question asked through the reader, end to end ----

const WorkerServices kReaderServices{&recorded_compute, &figures_with_one_missing, nullptr, nullptr, &ov::ask,
                                     &ov::search_capabilities};

TEST_F(Page, AWorkedQuestionIsReadComputedAndShownWithItsReading) {
  HeadlessUi asked{1320.0f, 2400.0f};
  RegionViews views;
  views.central_page = &show_central_page;
  views.open_capability = &open_capability;
  views.ask_question = &ask_question;
  asked.create({std::nullopt, std::nullopt, "Find the adjugate of [[1, 2], [3, 4]]."}, kReaderServices, views);
  RecordedThreads::run_all();  // the warm-up thread and the computation of the reading
  asked.frame();
  auto& shown = std::get<CapabilityPage>(asked.app->page);
  EXPECT_EQ(shown.key, "adjugate");
  ASSERT_TRUE(shown.result.has_value());
  EXPECT_EQ(shown.result->outcome, "SOLVED");
  std::string text = asked.frame_text();
  for (std::string_view part :
       {"Read as:", "Adjugate (classical adjoint) of a matrix", "Read from the question: A = [[1, 2], [3, 4]].",
        "Answer", "[[4, -2], [-3, 1]]", "Figures for these inputs", "Entries of adj(A)"})
    EXPECT_TRUE(contains(text, part)) << part << "\nnot in:\n" << text;
  EXPECT_FALSE(contains(text, "(your choice)"));
}

// A system written out is solved for its unknowns in the order the question lists them, or
// else their letters' usual order, and the card says which entry is which: x + y + z + w =
// 10, x - y + z - w = 0, x + y - z - w = -2, x - y - z + w = 0 at x = 2, y = 2, z = 3, w = 3.
// A value the question gives that the answer leaves unused is named there too.
TEST_F(Page, TheCardSaysWhichEntryOfTheSolutionIsWhichUnknownAndWhatIsNotUsed) {
  const std::pair<const char*, const char*> cases[] = {
      {"Solve x + y + z + w = 10, x - y + z - w = 0, x + y - z - w = -2, x - y - z + w = 0",
       "Unknowns, in the order of the columns of A: x = 2, y = 2, z = 3, w = 3."},
      {"Solve for w, x, y, z: x + y + z + w = 10, x - y + z - w = 0, x + y - z - w = -2, x - y - z + w = 0",
       "Unknowns, in the order of the columns of A: w = 3, x = 2, y = 2, z = 3."},
      // No solution to show: the columns alone.
      {"How many solutions does the system x + y = 1, x + y = 2 have?", "Unknowns, in the order of the columns of A: x, y."},
      {"Let A = [[2, 1], [1, 2]] and tol = 1e-6. Use the power method to find the dominant eigenvalue of A.",
       "Not used: the question gives the tolerance 'tol = 1e-6'; this capability iterates to its own, tighter "
       "tolerance: until its unit iterates change by less than 1e-10, then refines the eigenpair by shifted inverse "
       "iteration."},
  };
  for (const auto& [question, line] : cases) {
    HeadlessUi asked{1320.0f, 2400.0f};
    RegionViews views;
    views.central_page = &show_central_page;
    views.open_capability = &open_capability;
    views.ask_question = &ask_question;
    asked.create({std::nullopt, std::nullopt, question}, kReaderServices, views);
    RecordedThreads::run_all();
    asked.frame();
    EXPECT_TRUE(contains(asked.frame_text(), line)) << question << "\n" << asked.frame_text();
  }
}

TEST_F(Page, AMatrixWrittenWithSemicolonsReachesTheFormWhole) {
  HeadlessUi asked{1320.0f, 2400.0f};
  RegionViews views;
  views.central_page = &show_central_page;
  views.open_capability = &open_capability;
  views.ask_question = &ask_question;
  asked.create({std::nullopt, std::nullopt, "Solve the system A = [2 3; 1 -1], b = (7, 1) by Cramer's rule."},
               kReaderServices, views);
  RecordedThreads::run_all();
  asked.frame();
  auto& shown = std::get<CapabilityPage>(asked.app->page);
  ASSERT_EQ(shown.key, "solve_2x2_system");
  EXPECT_EQ(shown.data.inputs[0].value, "2 3; 1 -1");  // the reader's text, not "2" and a "unit"
  ASSERT_TRUE(shown.result.has_value());
  EXPECT_EQ(shown.result->outcome, "SOLVED") << shown.result->message;
  EXPECT_TRUE(contains(asked.frame_text(), "Read from the question: A = 2 3; 1 -1, b = 7, 1."));
}

// Values the question names go where its formula puts them, whatever their names: the
// reading says which of the question's values each input holds, by the question's names
// as the whole page does, so that the page does not seem to have swapped them; a value the
// page cannot call by its question's name (a letter its texts use otherwise) is said with
// both, and one the page calls otherwise than its input, for the question gives that name
// another value, says so.
TEST_F(Page, TheReadingSaysWhichOfTheQuestionsNamesEachInputHolds) {
  struct Case {
    const char* question;
    const char* key;
    const char* line;
    const char* drawn;  // another text of the page: the header's or the answer's
  } cases[] = {
      {"Given u = (1, 2, 3) and v = (4, 5, 6), find v - u.", "vector_subtraction",
       "Read from the question: v = 4, 5, 6, u = 1, 2, 3.", "the vector v - u"},
      {"Let B = [[5, 6], [7, 8]] and A = [[1, 1], [1, 1]]. Compute B - A.", "matrix_subtraction",
       "Read from the question: B = [[5,6],[7,8]], A = [[1,1],[1,1]].", "the matrix B - A"},
      {"Let M = [[1, 2], [3, 4]]. Find the LU decomposition of M.", "lu_decomposition",
       "Read from the question: M = [[1, 2], [3, 4]].", "as M = P L U"},
      {"Find the LU decomposition of A = [[1, 2], [3, 4]].", "lu_decomposition",
       "Read from the question: A = [[1, 2], [3, 4]].", "as A = P L U"},
      {"Let v = (3, 4). Find the projection of v onto (1, 0).", "vector_projection",
       "Read from the question: v = 3, 4, u = 1, 0.", "vector projection of v onto u"},
      {"Let I = [[2, 1], [1, 1]]. Find the inverse of I.", "matrix_inverse",
       "Read from the question: A = [[2, 1], [1, 1]] (I in the question).", "Gauss-Jordan elimination on [A | I]"},
      {"Let u = (9, 9, 9). Find the cross product of (2, 0, 1) and (1, 3, 0).", "cross_product",
       "Read from the question: w = 2, 0, 1 (not the question's u), v = 1, 3, 0.", "the vector w x v"},
      // The title too, where it writes a symbol.
      {"Let M = [[4, 1], [1, 3]] and d = (1, 2). Solve the system M x = d by Gauss-Seidel iteration.", "gauss_seidel",
       "Read from the question: M = [[4,1],[1,3]], d = 1, 2.", "Gauss-Seidel iteration for Mx = d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    HeadlessUi asked{1320.0f, 2400.0f};
    RegionViews views;
    views.central_page = &show_central_page;
    views.open_capability = &open_capability;
    views.ask_question = &ask_question;
    asked.create({std::nullopt, std::nullopt, c.question}, kReaderServices, views);
    RecordedThreads::run_all();
    asked.frame();
    ASSERT_EQ(std::get<CapabilityPage>(asked.app->page).key, c.key);
    const std::string text = asked.frame_text();
    EXPECT_TRUE(contains(text, c.line)) << text;
    EXPECT_TRUE(contains(text, c.drawn)) << text;
  }
}

// ---- Where the page stands after a question or the title ----

struct Scrolled : ::testing::Test {
  // The adjugate's page with its answer, scrolled well down in a window of the usual size.
  void SetUp() override {
    RegionViews views;
    views.central_page = &show_central_page;
    views.open_capability = &open_capability;
    views.ask_question = &ask_question;
    ui.create({}, kReaderServices, views);
    RecordedThreads::bodies().clear();  // the warm-up thread
    open_capability(*ui.app, ui.ctx, kModelId, "adjugate", true);
    RecordedThreads::run_all();
    ui.frame();
    ui.scroll_page(20.0f);
    ASSERT_GT(HeadlessUi::page_scroll(), 200.0f);
  }
  HeadlessUi ui;
};

TEST_F(Scrolled, AQuestionAskedFromAScrolledPageShowsItsCardAtTheTopInView) {
  struct Case {
    const char* question;
    const char* card;
  };
  for (const Case& c : {Case{"zebra quantum banana", "Not read"},
                        Case{"Find the determinant of [[1, 2], [3, 4]].", "Read as:"}}) {
    ui.scroll_page(20.0f);
    ui.app->ask_text = c.question;
    ask_question(*ui.app, ui.ctx);
    ui.frame();
    ui.frame();
    EXPECT_EQ(HeadlessUi::page_scroll(), 0.0f) << c.question;
    EXPECT_TRUE(contains(ui.frame_text(), c.card)) << c.question;
  }
}

TEST_F(Scrolled, TheTitleOpensHomeAtItsTop) {
  ui.click(30.0f, 22.0f);
  ASSERT_TRUE(std::holds_alternative<HomePage>(ui.app->page));
  ui.frame();
  EXPECT_EQ(HeadlessUi::page_scroll(), 0.0f);
}

}  // namespace
}  // namespace orvane
