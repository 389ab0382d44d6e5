// Keys tapped between two frames: the queue hands the toolkit one change of each key per
// frame, so a key pressed and released before the next frame still does what it does when
// held (Enter in the Ask box, Ctrl+K, Escape, arrows, Tab, Enter on the page).
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "capability_page.hpp"
#include "headless_ui.hpp"
#include "key_events.hpp"
#include "ov/reader_index.hpp"
#include "page_view.hpp"
#include "side_panel.hpp"

namespace orvane {
namespace {

using testing::HeadlessUi;
using testing::RecordedThreads;

TEST(KeyEventQueue, EachFrameTakesTheOldestEventsUpToTheFirstPressAndNoKeyTwice) {
  constexpr int A = 'A', B = 'B', C = 'C';  // C plays Ctrl
  struct Case {
    std::vector<KeyEvent> events;  // all before one frame
    std::vector<std::string> frames;
  };
  const Case cases[] = {
      // A tapped twice with B pressed between: nothing is lost, nothing overtakes.
      {{{A, 0, true, 0}, {A, 0, false, 0}, {B, 0, true, 0}, {A, 0, true, 0}, {A, 0, false, 0}},
       {"Av", "A^Bv", "Av", "A^"}},
      // Ctrl+B tapped: B is seen with Ctrl down, then both up.
      {{{C, 0, true, 0}, {B, 0, true, 0}, {B, 0, false, 0}, {C, 0, false, 0}}, {"Cv", "Bv", "B^C^"}},
      // The same with Ctrl let go first, as typing tools do: B is still seen with Ctrl.
      {{{C, 0, true, 0}, {B, 0, true, 0}, {C, 0, false, 0}, {B, 0, false, 0}}, {"Cv", "Bv", "C^B^"}},
  };
  for (const Case& c : cases) {
    KeyEventQueue queue;
    for (const KeyEvent& e : c.events) queue.push(e);
    std::vector<std::string> frames;
    while (!queue.empty()) {
      std::string frame;
      queue.deliver([&](const KeyEvent& e) { frame += std::string(1, static_cast<char>(e.key)) + (e.down ? "v" : "^"); });
      frames.push_back(frame);
    }
    EXPECT_EQ(frames, c.frames);
  }
}

using testing::asks;
using testing::count_ask;

struct Taps : ::testing::Test {
  void SetUp() override {
    asks = 0;
    clear_search_cache();
    RegionViews views;
    views.side_panel = &show_side_panel;
    views.central_page = &show_central_page;
    views.open_capability = &open_capability;
    views.ask_question = &count_ask;
    ui.create({}, testing::kSearchServices, views);
    RecordedThreads::bodies().clear();  // the warm-up thread
    ui.frame();
  }
  CapabilityPage& page() { return std::get<CapabilityPage>(ui.app->page); }
  HeadlessUi ui;
};

TEST_F(Taps, EnterTappedInTheAskBoxAsks) {
  ui.click(200.0f, 22.0f);  // into the Ask box
  ui.type("det");
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);
  ui.tap(testing::kKeyEnter);
  EXPECT_EQ(asks, 1);
}

TEST_F(Taps, CtrlKTappedGivesTheSearchFieldTheKeyboard) {
  ui.tap(testing::kKeyK, true);
  EXPECT_FALSE(ui.app->focus_search);
  ui.type("det");
  EXPECT_EQ(ui.app->search_text, "det");
}

TEST_F(Taps, ArrowsTappedTwiceBeforeAFrameMoveTheSelectionTwiceAndEscapeClears) {
  ui.tap(testing::kKeyK, true);
  ui.type("det");
  for (bool down : {true, false, true, false}) ui.keys.push({testing::kKeyDown, 0, down, 0});
  ui.settle_keys();
  EXPECT_EQ(ui.app->search_selection, 2u);
  ui.tap(testing::kKeyUp);
  EXPECT_EQ(ui.app->search_selection, 1u);
  ui.tap(testing::kKeyEscape);
  EXPECT_EQ(ui.app->search_text, "");
}

TEST_F(Taps, TabTappedInAFormFieldMovesToTheNextField) {
  open_capability(*ui.app, ui.ctx, kModelId, "matrix_power", false);
  ASSERT_EQ(page().data.inputs.size(), 2u);
  const std::string matrix = page().data.inputs[0].value;
  ui.app->focus_input = page().data.inputs[0].symbol;
  for (int i = 0; i < 3; ++i) ui.frame();  // asked for, given, then reported
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);
  ui.tap(testing::kKeyTab);
  ui.type("7");  // the field reached by Tab has its text selected
  EXPECT_EQ(page().data.inputs[0].value, matrix);
  EXPECT_EQ(page().data.inputs[1].value, "7");
}

TEST_F(Taps, EnterTappedOnAPageWithNothingFocusedComputesOnce) {
  open_capability(*ui.app, ui.ctx, kModelId, "adjugate", false);
  ui.frame();
  ui.tap(testing::kKeyEnter);
  EXPECT_EQ(RecordedThreads::bodies().size(), 1u);
}

}  // namespace
}  // namespace orvane
