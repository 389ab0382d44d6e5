/*
 * Checks the desktop frame loop end to end without a window: computations and figure redraws,
 * theme switching, shortcuts, the top bar, launch options and the text and layout helpers. The
 * fixture builds an app on fake services, and threads are recorded instead of run, so a test
 * decides when a worker finishes. The usual path is start_compute() or switch_theme(), then
 * running the recorded bodies, which post to the results channel, then ui.frame(), which takes the
 * messages and applies or drops them. Checks made before that frame see the old state. Counters
 * and logs are globals shared between tests, so they are reset before a test starts.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include "frame_schedule.hpp"
#include "headless_ui.hpp"
#include "one_line_question.hpp"
#include "la/builtin_data.hpp"
#include "la/registration.hpp"
#include "ov/ask.hpp"

namespace orvane {
namespace {

using testing::HeadlessUi;
using testing::RecordedThreads;

int computes = 0;
// Copies the first input's value into the result line, where tests read it back as value_text.
// That tells two computations apart: set the input to "second" before starting, and the applied
// answer must say "second". The non-empty request_text is there so a test can see the page discard
// it.
ComputeResult solved_compute(const la::ModelRegistration&, const CapabilityPageData& request) {
  ++computes;
  ComputeResult r;
  r.outcome = "SOLVED";
  r.solved = true;
  r.lines.push_back({"x", "", request.inputs.empty() ? "" : request.inputs[0].value, "", "1"});
  r.request_text = "request";
  return r;
}
// The theme is written into the pixels: 9 for dark, 1 for light. Reading a single byte of an
// applied figure therefore shows which theme it was drawn for. The 16 bytes are 2 x 2 pixels at
// four bytes each, enough for a texture to be made.
std::vector<FigureImage> two_figures(ModelAccessor, std::string_view, bool dark, float) {
  std::vector<FigureImage> out;
  for (int i = 1; i <= 2; ++i) {
    FigureImage f;
    f.slug = "cap-live-" + std::to_string(i);
    f.svg = dark ? "dark" : "light";
    auto img = std::make_shared<RasterImage>();
    img->width = 2;
    img->height = 2;
    img->pixels.assign(16, dark ? 9 : 1);
    f.image = img;
    out.push_back(f);
  }
  return out;
}
std::optional<RasterImage> raster(std::string_view, bool dark, float) {
  RasterImage img;
  img.width = img.height = 1;
  img.pixels.assign(4, dark ? 9 : 1);
  return img;
}
const WorkerServices kFrameServices{&solved_compute, &two_figures, &raster, nullptr};

using testing::asks;
using testing::count_ask;
std::string opened;
// Takes the place of the real view that opens a capability, and notes how it was called, for
// example "linear_algebra/adjugate reset". It still shows a real page with one matrix input, so
// computing works on it. With reset the computation starts after the page is shown, because
// start_compute() does nothing away from a capability page.
void record_open(DesktopApp& app, ToolkitContext& ctx, std::string_view model, std::string_view key, bool reset) {
  opened = std::string(model) + "/" + std::string(key) + (reset ? " reset" : "");
  CapabilityPage page;
  page.key = std::string(key);
  page.data.key = page.key;
  FormInput row;
  row.symbol = "A";
  row.value = "[[1, 2], [3, 4]]";
  page.data.inputs.push_back(row);
  page.registration = &la::linear_algebra_registration();
  page.figures_dark = app.dark;
  show_capability_page(app, std::move(page));
  if (reset) start_compute(app, ctx);
}

struct Frame : ::testing::Test {
  // The counters and the texture log outlive the fixture object, so without this a test would see
  // what earlier ones left behind.
  void SetUp() override {
    computes = asks = 0;
    opened.clear();
    testing::RecordedTextures::log().clear();
  }
  // Creation is separate from SetUp() so that a test can choose its launch options, or build its
  // own UI instead. Call it before touching ui.app.
  void open(LaunchOptions options = {}) {
    RegionViews views;
    views.ask_question = &count_ask;
    views.open_capability = &record_open;
    ui.create(std::move(options), kFrameServices, views);
    // Dropping this body lets tests count recorded threads from zero: after one start_compute()
    // the list holds exactly one.
    RecordedThreads::bodies().clear();  // the warm-up thread
  }
  void open_page() {
    record_open(*ui.app, ui.ctx, "linear_algebra", "adjugate", false);
  }
  // std::get throws when another kind of page is shown, so a test that leaves the capability page
  // must not call this until it is back on one.
  CapabilityPage& page() { return std::get<CapabilityPage>(ui.app->page); }
  HeadlessUi ui;
};

// ---- Results channel as the frame applies it ----

TEST_F(Frame, AResultOfTheCurrentComputationIsAppliedWithItsFiguresAsTextures) {
  open();
  open_page();
  start_compute(*ui.app, ui.ctx);
  EXPECT_TRUE(page().busy);
  ASSERT_EQ(RecordedThreads::bodies().size(), 1u);
  RecordedThreads::run_all();  // the worker thread's body
  // The worker has to ask for a repaint itself; a sleeping loop would otherwise not draw the frame
  // that applies the result.
  EXPECT_EQ(ui.ctx.repaint->requests.load(), 1u);
  ui.frame();
  EXPECT_FALSE(page().busy);
  ASSERT_TRUE(page().result.has_value());
  EXPECT_EQ(page().result->outcome, "SOLVED");
  EXPECT_TRUE(page().result->request_text.empty());  // the page keeps only what it shows
  ASSERT_EQ(page().figure_textures.size(), 2u);
  EXPECT_EQ(page().figure_textures[0].texture->name, "fig-cap-live-1");
  EXPECT_EQ(page().figure_textures[1].texture->name, "fig-cap-live-2");
  EXPECT_FALSE(page().figures_dark);
}

// Starting a computation raises the app's generation by one. If it was g, the first run belongs to
// g+1 and the second to g+2, so the first answer is stale when it arrives and must neither show
// nor clear busy.
TEST_F(Frame, OfTwoComputationsOnlyTheNewerIsShownAndThePageStaysBusyUntilIt) {
  open();
  open_page();
  page().data.inputs[0].value = "first";
  start_compute(*ui.app, ui.ctx);
  page().data.inputs[0].value = "second";
  start_compute(*ui.app, ui.ctx);
  // The bodies are moved out so that they can be run one at a time in a chosen order. The explicit
  // clear leaves the shared list in a known empty state for later recordings.
  auto bodies = std::move(RecordedThreads::bodies());
  RecordedThreads::bodies().clear();
  bodies[0]();  // the first finishes first
  ui.frame();
  EXPECT_TRUE(page().busy);
  EXPECT_FALSE(page().result.has_value());
  bodies[1]();
  ui.frame();
  EXPECT_FALSE(page().busy);
  EXPECT_EQ(page().result->lines[0].value_text, "second");
}

TEST_F(Frame, AResultArrivingAwayFromACapabilityPageIsDroppedForGood) {
  open();
  open_page();
  start_compute(*ui.app, ui.ctx);
  RecordedThreads::run_all();
  // Putting this generation back later would make a message still in the queue look current. An
  // empty result then proves that the frame on the home page really took it off the channel.
  std::uint64_t generation = ui.app->generation;
  ui.app->page = HomePage{};
  ui.frame();  // the message is taken and dropped
  ui.app->page = CapabilityPage{};
  ui.app->generation = generation;  // even with the same generation, nothing is left
  ui.frame();
  EXPECT_FALSE(page().result.has_value());
}

TEST_F(Frame, AResultForAnEarlierPageNeverReachesALaterOne) {
  open();
  open_page();
  start_compute(*ui.app, ui.ctx);
  // The new page shows the same capability under the same key, so the key cannot tell the two
  // apart; the old answer has to be rejected by its generation.
  open_page();  // a new page while the first computes
  RecordedThreads::run_all();
  ui.frame();
  EXPECT_FALSE(page().result.has_value());
}

// Textures stay parallel to the figures: a figure that cannot be drawn keeps its slot with a null
// texture, so the third slug is still found at index 2. Code that draws them has to check for
// null.
TEST_F(Frame, AFigureWithoutUsablePixelsGetsNoTextureInItsPlace) {
  open();
  open_page();
  std::vector<FigureImage> figures(3);
  figures[0].slug = "a";
  figures[1].slug = "b";  // no image
  figures[2].slug = "c";
  auto good = std::make_shared<RasterImage>();
  good->width = good->height = 1;
  good->pixels = {1, 2, 3, 4};
  auto short_pixels = std::make_shared<RasterImage>();
  short_pixels->width = 10;
  short_pixels->height = 10;
  // A 10 x 10 image needs 400 bytes at four per pixel. Uploading from these 12 would read past the
  // end of the buffer, so the size must be checked before a texture is created.
  short_pixels->pixels.assign(12, 0);
  figures[0].image = good;
  figures[2].image = short_pixels;
  // Sent straight to the channel under the current generation, so the frame accepts it as if a
  // worker had computed it.
  ui.app->results_tx.send(Computed{ComputeResult{}, figures, ui.app->generation, false});
  ui.frame();
  ASSERT_EQ(page().figure_textures.size(), 3u);
  EXPECT_NE(page().figure_textures[0].texture, nullptr);
  EXPECT_EQ(page().figure_textures[1].texture, nullptr);
  EXPECT_EQ(page().figure_textures[2].texture, nullptr);
  EXPECT_EQ(page().figure_textures[2].figure.slug, "c");
}

TEST_F(Frame, ReplacingFiguresReleasesTheOldTextures) {
  open();
  open_page();
  start_compute(*ui.app, ui.ctx);
  RecordedThreads::run_all();
  ui.frame();
  start_compute(*ui.app, ui.ctx);
  RecordedThreads::run_all();
  ui.frame();
  const auto& log = testing::RecordedTextures::log();
  // Two runs with two figures each create four textures. Two are released when the second answer
  // replaces the first; the other two are still held by the page. The rfind(..., 0) == 0 test
  // matches a prefix.
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("create", 0) == 0; }), 4);
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("release", 0) == 0; }), 2);
}

// ---- Compute threads that cannot start ----

TEST_F(Frame, AComputationWhoseThreadCannotStartShowsTheInternalErrorAtOnce) {
  open();
  open_page();
  RecordedThreads::refuse() = true;
  // No frame is drawn between this call and the checks: with no worker to send a message,
  // start_compute() itself must clear busy and store the error, or the page would stay busy for
  // good.
  start_compute(*ui.app, ui.ctx);
  EXPECT_FALSE(page().busy);
  ASSERT_TRUE(page().result.has_value());
  EXPECT_EQ(page().result->outcome, "INTERNAL_ERROR");
  EXPECT_EQ(page().result->message, "This computation stopped unexpectedly. Try other inputs.");
  EXPECT_TRUE(page().figure_textures.empty());
}

TEST_F(Frame, StartingAComputationAwayFromACapabilityPageDoesNothing) {
  open();
  // The generation must not move here either, since raising it marks earlier work as stale.
  std::uint64_t before = ui.app->generation;
  start_compute(*ui.app, ui.ctx);
  EXPECT_EQ(ui.app->generation, before);
  EXPECT_TRUE(RecordedThreads::bodies().empty());
}

// ---- Theme switch and re-rendered figures ----

void show_light_figures(Frame& f) {
  f.open();
  f.open_page();
  start_compute(*f.ui.app, f.ui.ctx);
  RecordedThreads::run_all();
  f.ui.frame();
}

// A redraw is not a computation: it replaces the images, 1 becoming 9 in the pixels, while the
// answer stays and the page does not turn busy.
TEST_F(Frame, SwitchingTheThemeReRendersTheShownFiguresAndLeavesTheResult) {
  show_light_figures(*this);
  switch_theme(*ui.app, ui.ctx);
  EXPECT_TRUE(ui.app->dark);
  EXPECT_TRUE(ui.ctx.theme_dark);
  ASSERT_EQ(RecordedThreads::bodies().size(), 1u);
  RecordedThreads::run_all();
  ui.frame();
  EXPECT_TRUE(page().figures_dark);
  EXPECT_EQ(page().figure_textures[0].figure.image->pixels[0], 9);
  EXPECT_EQ(page().result->outcome, "SOLVED");
  EXPECT_FALSE(page().busy);
}

TEST_F(Frame, SwitchingBackBeforeTheReRenderArrivesStartsNothingAndDropsTheOtherTheme) {
  show_light_figures(*this);
  switch_theme(*ui.app, ui.ctx);
  switch_theme(*ui.app, ui.ctx);  // back to light: the figures are light already
  // The one body is the dark redraw from the first switch. It cannot be recalled, so its images
  // must be dropped on arrival because the app is light again.
  EXPECT_EQ(RecordedThreads::bodies().size(), 1u);
  RecordedThreads::run_all();
  ui.frame();
  EXPECT_FALSE(page().figures_dark);
  EXPECT_EQ(page().figure_textures[0].figure.image->pixels[0], 1);
}

TEST_F(Frame, NoReRenderWithoutFigures) {
  open();
  switch_theme(*ui.app, ui.ctx);  // home
  open_page();
  switch_theme(*ui.app, ui.ctx);  // a page without figures
  EXPECT_TRUE(RecordedThreads::bodies().empty());
}

// The late redraw is dark and so is the app, so comparing themes would let it through. It has to
// be rejected by the answer it was drawn from, which is what figures_token records.
TEST_F(Frame, FiguresReDrawnFromAnOlderAnswerNeverReplaceANewerAnswersFigures) {
  show_light_figures(*this);
  page().data.inputs[0].value = "newer";
  start_compute(*ui.app, ui.ctx);  // computing in the light theme
  switch_theme(*ui.app, ui.ctx);   // re-renders the older figures for dark
  auto bodies = std::move(RecordedThreads::bodies());
  RecordedThreads::bodies().clear();
  ASSERT_EQ(bodies.size(), 2u);
  bodies[0]();  // Computed: the newer answer, its figures drawn light
  ui.frame();
  EXPECT_EQ(page().result->lines[0].value_text, "newer");
  // Drawn for the theme the user left: a re-render for dark starts at once.
  ASSERT_EQ(RecordedThreads::bodies().size(), 1u);
  bodies[1]();  // Redrawn of the older figures: stale, dropped
  ui.frame();
  EXPECT_FALSE(page().figures_dark);
  RecordedThreads::run_all();  // the re-render of the newer figures
  ui.frame();
  EXPECT_TRUE(page().figures_dark);
  // The token now names the newer answer, so the images on the page and the result beside them
  // belong together.
  EXPECT_EQ(page().figures_token, ui.app->generation);
}

// ---- Shortcuts ----

TEST_F(Frame, CtrlKAsksForTheSearchBoxOnAnyPage) {
  open();
  ui.frame();
  ui.press(testing::kKeyK, true);
  EXPECT_TRUE(ui.app->focus_search);
}

// Enter, keypad Enter and Shift together in one frame must raise the generation by one, not two.
// The keys are set directly because both have to be down in the same frame, and the last frame
// shows that releasing them starts nothing more.
TEST_F(Frame, EnterComputesTheShownPageOnceWhenNoWidgetHasFocus) {
  open();
  ui.frame();
  ui.press(testing::kKeyEnter);  // home: nothing to compute
  EXPECT_TRUE(RecordedThreads::bodies().empty());
  open_page();
  std::uint64_t before = ui.app->generation;
  ImGuiIO& io = ImGui::GetIO();
  io.KeysDown[testing::kKeyEnter] = true;
  io.KeysDown[testing::kKeyPadEnter] = true;  // two Enter keys in one frame
  io.KeyShift = true;                          // Shift+Enter counts as Enter
  ui.frame();
  io.KeysDown[testing::kKeyEnter] = io.KeysDown[testing::kKeyPadEnter] = false;
  io.KeyShift = false;
  ui.frame();
  EXPECT_EQ(ui.app->generation, before + 1);
  EXPECT_EQ(RecordedThreads::bodies().size(), 1u);
}

// Where the top bar's widgets are: measured with the fonts the frame draws with.
struct TopBarLayout {
  // The x values are points to click inside the widgets, not their left edges. They share one y,
  // the default 22.
  float ask_box_x, ask_button_x, theme_x, about_x, y = 22.0f;
};
// Repeats the top bar's own arithmetic, so a change to margins or widths there has to be made here
// too, or clicks miss. It opens and ends an ImGui frame of its own because text can only be
// measured inside one; call it between frames.
TopBarLayout layout(HeadlessUi& ui) {
  ImGui::NewFrame();
  const float pad = 10.0f;
  ImGui::PushFont(font_for(FontFamily::Bold, 19.0f));
  float title_w = ImGui::CalcTextSize("Orvane").x;
  ImGui::PopFont();
  float about_w = ImGui::CalcTextSize("About").x + 2 * pad;
  // The label differs between themes and so does its width, which makes a layout valid only until
  // the theme is switched.
  float theme_w = ImGui::CalcTextSize(theme_switch_label(ui.app->dark)).x + 2 * pad;
  ImGui::EndFrame();
  float width = ImGui::GetIO().DisplaySize.x;
  float box_x = 14.0f + title_w + 10.0f;
  float free_w = width - 14.0f - box_x;
  // The box gives up 190 to the right-hand buttons but has a floor, then loses 70 to the Ask
  // button. With 900 free that is 710 - 70 = 640; with 300 free the floor applies, 160 - 70 = 90.
  float box_w = std::max(free_w - 190.0f, 160.0f) - 70.0f;
  float right = width - 14.0f;
  return {box_x + 20.0f, box_x + box_w + 8.0f + 15.0f, right - about_w - 8.0f - theme_w / 2.0f, right - about_w / 2.0f};
}

// The same key has two meanings while the box has focus: with Ctrl it computes and leaves the box
// focused and its text alone, without Ctrl it asks. Checking both counters after each press shows
// that one press never does both.
TEST_F(Frame, EnterInAFocusedFieldDoesNotComputeButCtrlEnterDoesAndIsNotAnAsk) {
  open();
  open_page();
  ui.frame();
  TopBarLayout at = layout(ui);
  ui.click(at.ask_box_x, at.y);  // the Ask box takes the keyboard
  ui.type("det");
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);
  std::uint64_t before = ui.app->generation;
  ui.press(testing::kKeyEnter, true);  // Ctrl+Enter: computes, never reaches the box
  EXPECT_EQ(ui.app->generation, before + 1);
  EXPECT_EQ(asks, 0);
  EXPECT_TRUE(ImGui::GetIO().WantTextInput);
  ui.press(testing::kKeyEnter);  // Enter in the box: asks, does not compute
  EXPECT_EQ(ui.app->generation, before + 1);
  EXPECT_EQ(asks, 1);
  EXPECT_EQ(ui.app->ask_text, "det");
}

// ---- Top bar ----

TEST_F(Frame, TheAskButtonAsksOnlyForANonBlankQuestion) {
  open();
  ui.frame();
  TopBarLayout at = layout(ui);
  // U+3000 is the ideographic space, so a blank test that knows ASCII spaces alone would let the
  // last text through as a question.
  for (const char* text : {"", "   ", "\u3000\t"}) {
    ui.app->ask_text = text;
    ui.click(at.ask_button_x, at.y);
  }
  EXPECT_EQ(asks, 0);
  ui.app->ask_text = " adjugate of [[1]] ";
  ui.click(at.ask_button_x, at.y);
  EXPECT_EQ(asks, 1);
}

TEST_F(Frame, LeavingTheAskBoxWithoutEnterAsksNothing) {
  open();
  ui.frame();
  TopBarLayout at = layout(ui);
  ui.click(at.ask_box_x, at.y);
  ui.type("question");
  ui.click(700.0f, 500.0f);  // elsewhere
  // ImGui uses 0 for "no active widget". Without this check the test could pass simply because the
  // click missed and the box was still being edited.
  EXPECT_EQ(ImGui::GetActiveID(), 0u);  // the box has let go
  EXPECT_EQ(asks, 0);
}

// The Ask box is one line: a line break pasted or given with --ask shows as the mark "↵"
// that the reader reads as that break, never as nothing; a tab is a blank.
TEST(AskBox, ALineBreakBecomesItsMarkNeverNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"Solve the following linear equations using matrix methods.\nx+y-z=-8\n3x-y+z=-4\n-x+2y+2z=21",
       "Solve the following linear equations using matrix methods.\u21B5x+y-z=-8\u21B53x-y+z=-4\u21B5-x+2y+2z=21"},
      {"Solve:\r\n 2x + y = 4\r\n x - y = -1\r\n", "Solve:\u21B5 2x + y = 4\u21B5 x - y = -1\u21B5"},
      {"A =\n[1, 2]\n[-1, 2]\nFind det(A).", "A =\u21B5[1, 2]\u21B5[-1, 2]\u21B5Find det(A)."},
      {"Solve by Gauss-Jacobi method:\n\n1. 5x - y + z = 10\r2. 2x + 4y = 12",
       "Solve by Gauss-Jacobi method:\u21B5\u21B51. 5x - y + z = 10\u21B52. 2x + 4y = 12"},
      {"A =\v1 2\f3 4\u20285 6\u2029", "A =\u21B51 2\u21B53 4\u21B55 6\u21B5"},  // every break that ends a line
      {"1\t2\t3", "1 2 3"},
      {"Find  the trace of [[5]] ", "Find  the trace of [[5]] "},  // one line stays as it is
  };
  for (const auto& [text, line] : cases) EXPECT_EQ(ov::question_on_one_line(text), line) << text;
}

// Goes through the real Ctrl+V path, since a one-line field does not hold line breaks and the
// equations would otherwise run together.
TEST_F(Frame, AQuestionPastedIntoTheAskBoxKeepsItsLinesApart) {
  open();
  ui.frame();
  TopBarLayout at = layout(ui);
  ui.click(at.ask_box_x, at.y);
  ImGui::SetClipboardText("Solve the system\nx + y = 3\n2x + 3y = 8");
  ui.press('V', true);
  EXPECT_EQ(ui.app->ask_text, "Solve the system\u21B5x + y = 3\u21B52x + 3y = 8");
  // The clipboard itself keeps its lines.
  EXPECT_STREQ(ImGui::GetClipboardText(), "Solve the system\nx + y = 3\n2x + 3y = 8");
}

// ---- When the window draws ----

// How many frames the loop draws for what woke it before it sleeps again: a few for input
// and a worker's result, and one for a blink of the cursor of a text field being edited.
TEST(FrameSchedule, ABlinkAsksForOneFrameAndInputForAFewToSettle) {
  const struct {
    Wake cause;
    int frames;
  } cases[] = {{Wake::Input, kSettleFrames}, {Wake::Repaint, kSettleFrames}, {Wake::Blink, 1}};
  for (const auto& c : cases) {
    FrameSchedule schedule;
    while (!schedule.may_sleep(false)) schedule.drew();  // the first frames after start
    schedule.woke(c.cause);
    int drawn = 0;
    // The limit of 100 turns a schedule that never lets the loop sleep into a failed comparison
    // instead of a hang.
    for (; !schedule.may_sleep(false) && drawn < 100; ++drawn) schedule.drew();
    EXPECT_EQ(drawn, c.frames) << static_cast<int>(c.cause);
  }
  // A key change waiting for its frame keeps the loop drawing; a result arriving during a
  // blink's frame brings the frames to settle it.
  FrameSchedule schedule;
  schedule.woke(Wake::Blink);
  schedule.drew();
  EXPECT_FALSE(schedule.may_sleep(true));
  EXPECT_TRUE(schedule.may_sleep(false));
  schedule.woke(Wake::Blink);
  // A longer request must extend a shorter one already pending. If the blink's single frame still
  // decided, the loop would sleep after the next draw with the result not yet settled.
  schedule.woke(Wake::Repaint);
  schedule.drew();
  EXPECT_FALSE(schedule.may_sleep(false));
}

// The cursor shows while its timer is at most 0 and then for 0.8 s of every 1.2 s: the
// loop sleeps until the next change, and a hundredth of a second more.
TEST(FrameSchedule, TheLoopSleepsUntilTheCursorNextTurnsOnOrOff) {
  const struct {
    float timer;
    double seconds;
  } cases[] = {{-0.3f, 1.11}, {0.0f, 0.81}, {0.5f, 0.31}, {0.8f, 0.01}, {1.0f, 0.21}, {1.3f, 0.71}, {25.0f, 0.21}};
  for (const auto& c : cases) EXPECT_NEAR(seconds_to_next_blink(c.timer), c.seconds, 1e-5) << c.timer;
}

TEST_F(Frame, OnlyAFieldBeingEditedHasABlinkingCursor) {
  open();
  ui.frame();
  EXPECT_FALSE(editing_cursor_timer().has_value());
  TopBarLayout at = layout(ui);
  ui.click(at.ask_box_x, at.y);
  ui.frame();
  ASSERT_TRUE(editing_cursor_timer().has_value());
  const float before = *editing_cursor_timer();
  ui.frame();  // the timer runs with the frames' time
  EXPECT_NEAR(*editing_cursor_timer() - before, ImGui::GetIO().DeltaTime, 1e-6);
  ui.click(700.0f, 500.0f);  // elsewhere: the box lets go
  EXPECT_FALSE(editing_cursor_timer().has_value());
}

TEST_F(Frame, TheTitleLeadsHomeAndForgetsTheQuestionButNotItsText) {
  open();
  open_page();
  // An empty routed question is enough, because the test looks at whether one is present and not
  // at its content.
  ui.app->routed = RoutedQuestion{};
  ui.app->ask_text = "adjugate";
  ui.frame();
  // The title starts at the left margin of 14, so x = 30 falls on its text.
  ui.click(30.0f, 22.0f);
  EXPECT_TRUE(std::holds_alternative<HomePage>(ui.app->page));
  EXPECT_FALSE(ui.app->routed.has_value());
  EXPECT_EQ(ui.app->ask_text, "adjugate");
}

TEST_F(Frame, TheThemeSwitchIsLabelledForTheOtherThemeAndSwitchesOnClick) {
  EXPECT_STREQ(theme_switch_label(false), "\u263E Dark");
  EXPECT_STREQ(theme_switch_label(true), "\u2600 Light");
  show_light_figures(*this);
  // Measured before the click, while the label still has the width it is drawn with.
  TopBarLayout at = layout(ui);
  ui.click(at.theme_x, at.y);
  EXPECT_TRUE(ui.app->dark);
  EXPECT_EQ(RecordedThreads::bodies().size(), 1u);  // the figures follow
  ImVec4 bg = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
  // Checks that the ImGui style was really recoloured, not just the app's flag: the red part of
  // the dark window background is 0x1D, or 29 of 255.
  EXPECT_FLOAT_EQ(bg.x, 0x1D / 255.0f);
}

TEST_F(Frame, AboutOpensTheWindowAndItsCloseButtonKeepsItClosed) {
  open();
  ui.frame();
  TopBarLayout at = layout(ui);
  ui.click(at.about_x, at.y);
  ASSERT_TRUE(ui.app->show_about);
  ui.frame();
  // ImGui takes a window's identity from "###" onwards, so the lookup does not depend on the
  // visible title.
  ImGuiWindow* about = ImGui::FindWindowByName("###about");
  ASSERT_NE(about, nullptr);
  EXPECT_FLOAT_EQ(about->Size.x, 420.0f);
  // The close button sits at the right end of the title bar.
  ImVec2 close(about->Pos.x + about->Size.x - ImGui::GetStyle().FramePadding.x - ImGui::GetFontSize() * 0.5f,
               about->Pos.y + ImGui::GetStyle().FramePadding.y + ImGui::GetFontSize() * 0.5f);
  ui.click(close.x, close.y);
  EXPECT_FALSE(ui.app->show_about);
  ui.frame();
  ui.frame();
  EXPECT_FALSE(ui.app->show_about);
}

TEST_F(Frame, TheAboutWindowShowsTheTitleVersionCountsAndShortcuts) {
  open();
  ui.app->show_about = true;
  ui.frame();
  std::string text = ui.frame_text();
  for (const std::string& line :
       {app_title(), std::string("Version 1.2.0"), about_counts_line(catalog_facts()),
        std::string("Everything is computed on this computer. The app makes no network connection."),
        std::string("Keyboard: Ctrl+K search \u00B7 Enter compute \u00B7 \u2191 \u2193 choose a search result \u00B7 Esc "
                    "clear the search")})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nnot in:\n" << text;
  // The loop above compares the window with about_counts_line() itself and would accept any
  // wording, so the one-model form is checked separately.
  EXPECT_NE(about_counts_line(catalog_facts()).find(" capabilities in "), std::string::npos);
}

TEST_F(Frame, TheTopBarShowsTheTitleAndTheSwitchToTheOtherTheme) {
  open();
  ui.frame();
  std::string text = ui.frame_text();
  EXPECT_NE(text.find("Orvane"), std::string::npos);
  EXPECT_NE(text.find("\u263E Dark"), std::string::npos);
  // The button in the bar says just "About"; the longer text can be told apart from it.
  EXPECT_EQ(text.find("About Orvane"), std::string::npos);  // the About window is closed
  switch_theme(*ui.app, ui.ctx);
  text = ui.frame_text();
  EXPECT_NE(text.find("\u2600 Light"), std::string::npos) << text;
}

// ---- Counts and texts ----

TEST(AppTexts, FormatCountGroupsDigitsInThrees) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"},           {12, "12"},           {999, "999"},
      {1000, "1,000"},    {100000, "100,000"},  {1234567, "1,234,567"},
      {18446744073709551615ull, "18,446,744,073,709,551,615"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(format_count(n), text) << n;
}

// Version and topics belong to a single model, so they are left out once there are two, and
// capabilities are summed: 1,234 + 1,000 = 2,234.
TEST(AppTexts, TheCountsLineNamesOneModelOrCountsMany) {
  CatalogFacts one;
  one.models.push_back({"linear_algebra", "1.0.3", 13, 89});
  EXPECT_EQ(about_counts_line(one), "89 capabilities in 13 topics (model version 1.0.3).");
  one.models[0].capabilities = 1234;
  EXPECT_EQ(about_counts_line(one), "1,234 capabilities in 13 topics (model version 1.0.3).");
  CatalogFacts two = one;
  two.models.push_back({"other", "2.0", 2, 1000});
  EXPECT_EQ(about_counts_line(two), "2 models, 2,234 capabilities.");
}

TEST(AppTexts, TheTitleAndCountsComeFromTheBuiltInCatalog) {
  EXPECT_EQ(app_title(), "Orvane Linear Algebra");
  ASSERT_EQ(catalog_facts().models.size(), 1u);
  EXPECT_EQ(catalog_facts().models[0].id, "linear_algebra");
  EXPECT_EQ(catalog_facts().models[0].capabilities, la::builtin_capability_count());
}

// ---- Start-up ----

TEST_F(Frame, LaunchOptionsChooseTheThemeThePageAndTheQuestion) {
  struct Case {
    LaunchOptions options;
    bool dark;
    std::string opened;
    bool overview;
    int asks;
  };
  const Case cases[] = {
      {{std::nullopt, "dark", std::nullopt}, true, "", false, 0},
      {{std::nullopt, "Dark", std::nullopt}, false, "", false, 0},  // not recognised
      {{"linear_algebra/adjugate", std::nullopt, std::nullopt}, false, "linear_algebra/adjugate reset", false, 0},
      {{"linear_algebra/a/b", std::nullopt, std::nullopt}, false, "linear_algebra/a/b reset", false, 0},
      {{"linear_algebra", std::nullopt, std::nullopt}, false, "", true, 0},
      {{"linear_algebra/", std::nullopt, std::nullopt}, false, "", true, 0},
      {{"physics/energy", std::nullopt, std::nullopt}, false, "", false, 0},
      {{"linear_algebra/adjugate", "light", "  "}, false, "", false, 1},  // --ask wins over --open
      // Its lines stay apart on the box's one line.
      {{std::nullopt, std::nullopt, "Solve\nx + y = 3\n2x + 3y = 8"}, false, "", false, 1},
  };
  for (const Case& c : cases) {
    // A fresh app per case, since the options are read while it is created; the fixture's own ui
    // stays unopened.
    HeadlessUi local;
    asks = 0;
    opened.clear();
    RegionViews views;
    views.ask_question = &count_ask;
    views.open_capability = &record_open;
    local.create(c.options, kFrameServices, views);
    EXPECT_EQ(local.app->dark, c.dark);
    EXPECT_EQ(local.ctx.theme_dark, c.dark);
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(std::holds_alternative<ModelOverviewPage>(local.app->page), c.overview);
    EXPECT_EQ(asks, c.asks);
    if (c.options.ask) {
      EXPECT_EQ(local.app->ask_text, ov::question_on_one_line(*c.options.ask));
    }
  }
}

// The read counter belongs to the whole process, and an earlier test may already have loaded the
// model. Two warm-ups may therefore add one read or none, but afterwards there must have been at
// least one.
TEST(AppStartUp, TheWarmUpBuildsTheModel) {
  std::size_t before = la::model_document_reads();
  warm_up(nullptr);
  warm_up(nullptr);
  EXPECT_LE(la::model_document_reads(), before + 1);
  EXPECT_GE(la::model_document_reads(), 1u);
}

TEST(AppLayout, TheCentralColumnIsCentredAndAtMost1180Wide) {
  // Each row is window width, left margin, column width. At 800 the margins of 7 leave 786; at
  // 1194 the limit of 1180 is just reached; at 1500 the spare 320 is split into 160 on either
  // side.
  const float cases[][3] = {{800, 7, 786}, {1193, 7, 1179}, {1194, 7, 1180}, {1500, 160, 1180}};
  for (const auto& c : cases) {
    CentralColumn col = central_column(c[0]);
    EXPECT_FLOAT_EQ(col.leading, c[1]) << c[0];
    EXPECT_FLOAT_EQ(col.width, c[2]) << c[0];
  }
}

TEST_F(Frame, TheSidePanelKeepsItsWidthBetween250And560) {
  open();
  ui.frame();
  // Drag the panel's inner edge far right, then far left.
  for (float target : {1200.0f, 20.0f}) {
    ImGuiIO& io = ImGui::GetIO();
    // The grab point is taken from the current width, because the first drag has moved the edge by
    // the time the second begins. Hovering, pressing, moving and releasing get separate frames,
    // since ImGui sees the mouse once per frame.
    io.MousePos = ImVec2(ui.app->side_panel_width - 1.0f, 400.0f);
    ui.frame();
    io.MouseDown[0] = true;
    ui.frame();
    io.MousePos = ImVec2(target, 400.0f);
    ui.frame();
    ui.frame();
    io.MouseDown[0] = false;
    ui.frame();
    EXPECT_GE(ui.app->side_panel_width, 250.0f);
    EXPECT_LE(ui.app->side_panel_width, 560.0f);
    // Both targets lie outside the range, so the width must stop exactly at a limit: 1200 ends at
    // 560 and 20 at 250.
    EXPECT_FLOAT_EQ(ui.app->side_panel_width, target > 500 ? 560.0f : 250.0f);
  }
}

}  // namespace
}  // namespace orvane
