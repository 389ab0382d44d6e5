/*
 * Creates the application state, draws its frame and runs computations on worker threads. A frame
 * first applies what the workers sent, then takes shortcuts, then draws the top, side and central
 * panels and the About window, calling the hooks in app.views for the contents. Workers answer
 * through the results channel, and app.generation ties an answer to the page and computation it
 * belongs to. Changing to a capability page or starting a computation raises that number, so late
 * answers are recognised and dropped.
 */
#include "desktop_app.hpp"

#include <imgui.h>

#include <algorithm>
#include <utility>

#include "fonts.hpp"
#include "la/builtin_data.hpp"
#include "la/registration.hpp"
#include "ov/ask.hpp"
#include "ov/json.hpp"

namespace orvane {

// ---- Catalog facts -----------------------------------------------------------------

namespace {

CatalogFacts read_catalog_facts() {
  CatalogFacts facts;
  facts.title = "Orvane";
  auto parsed = ov::parse_json_text(la::builtin_catalog_document());
  const ov::JsonValue* doc = std::get_if<ov::JsonValue>(&parsed);
  // A catalog that does not parse or is no list still leaves usable facts: the plain title and no
  // models.
  if (!doc || !doc->is_array()) return facts;
  bool titled = false;
  for (const ov::JsonValue& entry : doc->as_array()) {
    CatalogFacts::Model m;
    const ov::JsonValue* id = entry.find("id");
    const ov::JsonValue* version = entry.find("version");
    const ov::JsonValue* display = entry.find("display");
    const ov::JsonValue* topics = entry.find("topics");
    if (id && id->is_string()) m.id = id->as_string();
    if (version && version->is_string()) m.version = version->as_string();
    if (topics && topics->is_array()) {
      m.topics = topics->as_array().size();
      for (const ov::JsonValue& topic : topics->as_array()) {
        const ov::JsonValue* caps = topic.find("caps");
        // Capabilities are summed over the topics, so topics of 3 and 4 entries add 7; one listed
        // under two topics counts twice.
        if (caps && caps->is_array()) m.capabilities += caps->as_array().size();
      }
    }
    // Only the first entry of this model with a display text sets the title; later ones still join
    // the list of models.
    if (!titled && m.id == kModelId && display && display->is_string()) {
      facts.title = "Orvane " + display->as_string();
      titled = true;
    }
    facts.models.push_back(std::move(m));
  }
  return facts;
}

}  // namespace

const CatalogFacts& catalog_facts() {
  static const CatalogFacts facts = read_catalog_facts();
  return facts;
}

std::string app_title() { return catalog_facts().title; }

// ---- Start-up ----------------------------------------------------------------------

void warm_up(const WorkerServices* services) {
  (void)la::linear_algebra_model();
  // The model is asked for first because the reader works on a built model and does not build it.
  if (services && services->prepare_reader) services->prepare_reader();
}

// The channel, theme, services and views are all set before a launch question or capability is
// handled, because those hooks can start a computation that needs them. When both are given, the
// question wins and `open` is ignored.
std::unique_ptr<DesktopApp> create_app(ToolkitContext& ctx, LaunchOptions options, const WorkerServices& services,
                                       const RegionViews& views) {
  install_fonts(ctx);
  bool dark = ctx.theme_dark;
  // Any theme option other than "dark" or "light" leaves the toolkit's own choice in place.
  if (options.theme && *options.theme == "dark") dark = true;
  if (options.theme && *options.theme == "light") dark = false;
  apply_theme(ctx, dark);

  auto app = std::make_unique<DesktopApp>();
  ResultsChannel channel = make_results_channel();
  app->results_tx = std::move(channel.sender);
  app->results_rx = std::move(channel.receiver);
  app->dark = dark;
  // Only the address is kept, here and in the warm-up thread, so the caller's services must
  // outlive both.
  app->services = &services;
  app->views = views;

  // A warm-up thread that cannot start is no loss: the first search builds what it would.
  const WorkerServices* shared = &services;
  (void)app->start_thread([shared] { warm_up(shared); });

  if (options.ask) {
    // The box shows one line: the question's own lines stay apart in it as it is asked.
    app->ask_text = ov::question_on_one_line(*options.ask);
    if (app->views.ask_question) app->views.ask_question(*app, ctx);
  } else if (options.open) {
    std::string_view open = *options.open;
    std::size_t slash = open.find('/');
    std::string_view model = open.substr(0, slash);
    // The text splits at its first slash: "m/a" gives model "m" and capability "a", "m/a/b" gives
    // capability "a/b", and both "m" and "m/" give an empty capability, which opens the overview.
    std::string_view capability = slash == std::string_view::npos ? std::string_view() : open.substr(slash + 1);
    if (model == kModelId) {
      if (!capability.empty()) {
        if (app->views.open_capability) app->views.open_capability(*app, ctx, kModelId, capability, true);
      } else {
        app->page = ModelOverviewPage{std::string(kModelId)};
      }
    }
  }
  return app;
}

// ---- Pages and computations ----------------------------------------------------------

namespace {

// Every change of the shown page: it opens at its top, and the "Not read" card of an
// earlier question goes, since the user has moved on from that question.
void turn_to(DesktopApp& app, Page page) {
  app.page = std::move(page);
  app.scroll_to_top = true;
  app.not_understood.reset();
}

}  // namespace

void show_capability_page(DesktopApp& app, CapabilityPage page) {
  turn_to(app, std::move(page));
  // Answers still on their way for the previous page now carry an old number, and
  // apply_worker_messages drops them.
  ++app.generation;
}

void show_home_page(DesktopApp& app) { turn_to(app, HomePage{}); }

void show_overview_page(DesktopApp& app, std::string model_id) { turn_to(app, ModelOverviewPage{std::move(model_id)}); }

void start_compute(DesktopApp& app, ToolkitContext& ctx) {
  auto* page = std::get_if<CapabilityPage>(&app.page);
  if (!page) return;
  // Records whether the values about to be computed differ from those the question filled in, as
  // the form stands at this moment.
  if (page->question_form) page->computed_edited = form_values(page->data) != *page->question_form;
  // The number must rise before the job is made, since the job carries it back. If a job of
  // generation 7 is still running, this one becomes 8 and the answer of 7 is ignored.
  ++app.generation;
  page->busy = true;
  ComputeJob job{app.results_tx, page->data, page->registration, ctx.repaint, app.generation, app.dark, app.services};
  if (!app.start_thread([job = std::move(job)]() mutable { run_compute_job(std::move(job)); })) {
    // Nothing will ever arrive for this generation: show the failure now instead of
    // leaving the page busy forever.
    page->busy = false;
    page->result = crashed_result();
    // Figures of the earlier result must not stay beside the failure.
    page->figure_textures.clear();
  }
}

// Asks a worker to draw the shown figures again in the current theme. The generation is left
// alone, so a computation under way keeps its claim to the page; figures_token tells which answer
// the figures came from. Returns true only when a thread was started.
bool rerender_for_theme(DesktopApp& app, ToolkitContext& ctx) {
  auto* page = std::get_if<CapabilityPage>(&app.page);
  if (!page || page->figure_textures.empty() || page->figures_dark == app.dark) return false;
  RedrawJob job;
  job.sender = app.results_tx;
  job.figures.reserve(page->figure_textures.size());
  for (const FigureTexture& ft : page->figure_textures) job.figures.push_back(ft.figure);
  job.ctx = ctx.repaint;
  job.generation = app.generation;
  job.figures_token = page->figures_token;
  job.dark = app.dark;
  job.services = app.services;
  // A thread that cannot start leaves the figures in the old theme; nothing else is lost.
  return app.start_thread([job = std::move(job)]() mutable { rerender_figures(std::move(job)); });
}

// Empties the channel without waiting, so several answers can be applied in one frame. Messages
// that arrive while no capability page is shown are taken out and discarded. Textures are uploaded
// here, on the side that draws, not in the workers.
void apply_worker_messages(DesktopApp& app, ToolkitContext& ctx) {
  bool needs_rerender = false;
  while (std::optional<WorkerMessage> message = app.results_rx.try_receive()) {
    auto* page = std::get_if<CapabilityPage>(&app.page);
    if (!page) continue;
    if (auto* computed = std::get_if<Computed>(&*message)) {
      if (computed->generation != app.generation) continue;
      page->busy = false;
      computed->result.request_text.clear();
      page->result = std::move(computed->result);
      page->figure_textures = upload_figure_textures(ctx, std::move(computed->figures));
      page->figures_dark = computed->dark;
      // Remembers which computation these figures belong to; a later redraw is accepted only if it
      // carries the same token.
      page->figures_token = computed->generation;
      // Drawn before a theme switch: the figures must follow the theme shown now.
      needs_rerender = page->figures_dark != app.dark;
    } else {
      auto& redrawn = std::get<Redrawn>(*message);
      if (redrawn.generation != app.generation) continue;
      // Re-drawn from figures that a newer answer has replaced, or for a theme the user
      // has already left: applying it would show stale figures.
      if (redrawn.figures_token != page->figures_token || redrawn.dark != app.dark) continue;
      page->figure_textures = upload_figure_textures(ctx, std::move(redrawn.figures));
      page->figures_dark = redrawn.dark;
      // The redraw was just checked against app.dark, so a request raised by an earlier message in
      // this loop is settled.
      needs_rerender = false;
    }
  }
  // Asked once after the loop, so that only the final state of the figures decides.
  if (needs_rerender) rerender_for_theme(app, ctx);
}

// ---- Shortcuts ---------------------------------------------------------------------

namespace {

// Removes this frame's press of `key` so that no widget drawn later sees it.
void consume_key(int key) {
  // A key without a mapping has index -1, which would reach outside the arrays below.
  if (key < 0) return;
  ImGuiIO& io = ImGui::GetIO();
  io.KeysDown[key] = false;
  // ImGui reads a duration of 0 as pressed in this frame and a negative one as not down, so both
  // arrays have to change.
  io.KeysDownDuration[key] = -1.0f;
}

bool enter_pressed(int& which) {
  for (int key : {ImGui::GetKeyIndex(ImGuiKey_Enter), ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)}) {
    // Key repeat is on, so holding Enter reports further presses. `which` is written only when the
    // result is true.
    if (key >= 0 && ImGui::IsKeyPressed(key, true)) {
      which = key;
      return true;
    }
  }
  return false;
}

}  // namespace

// Must run before the widgets are drawn, or a text field would see the key first. Ctrl+Enter
// computes even while the user types and is consumed; plain Enter computes only on a capability
// page with no text field active, so that it keeps its meaning inside a field.
void take_shortcuts(DesktopApp& app, ToolkitContext& ctx) {
  ImGuiIO& io = ImGui::GetIO();
  const int key_k = 'K';  // GLFW and the tests index letter keys by their upper-case code
  if (io.KeyCtrl && ImGui::IsKeyPressed(key_k, false)) {
    consume_key(key_k);
    app.focus_search = true;
  }
  bool widget_focused = io.WantTextInput;
  int enter = -1;
  if (io.KeyCtrl && enter_pressed(enter)) {
    consume_key(enter);
    start_compute(app, ctx);
  } else if (std::holds_alternative<CapabilityPage>(app.page) && !widget_focused && enter_pressed(enter)) {
    start_compute(app, ctx);
  }
}

// ---- Layout ------------------------------------------------------------------------

CentralColumn central_column(float w) {
  // A width of 1000 gives a column of 986 with 7 points before it; a width of 1400 reaches the
  // limit of 1180 and leaves 110 on each side.
  float c = std::min(w - 14.0f, 1180.0f);
  float s = std::max((w - c) * 0.5f, 0.0f);
  return {s, c};
}

namespace {

struct PanelStyle {
  Rgba8 fill;
  bool border;
  ImVec2 padding;
};

// Pushes two colours and three style variables, and pop_panel must take off exactly as many. The
// pop comes straight after Begin, which has then read the values, so that windows and widgets
// inside the panel do not inherit them.
void push_panel(const PanelStyle& st, const Palette& p) {
  ImGui::PushStyleColor(ImGuiCol_WindowBg, to_imgui_colour(st.fill));
  ImGui::PushStyleColor(ImGuiCol_Border, to_imgui_colour(p.line));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, st.padding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, st.border ? 1.0f : 0.0f);
}
void pop_panel() {
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
}

constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                         ImGuiWindowFlags_NoBringToFrontOnFocus;

}  // namespace

// The two 9s are the vertical padding that update_frame gives the top panel; change them together.
float top_panel_height() { return 9.0f + kInteractHeight + 9.0f; }

void update_frame(DesktopApp& app, ToolkitContext& ctx) {
  apply_worker_messages(app, ctx);
  // Chosen once, so the panels of one frame share a palette even if app.dark changes while they
  // are drawn.
  const Palette& palette = palette_for(app.dark);
  take_shortcuts(app, ctx);

  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const float top_h = top_panel_height();

  // Top panel.
  push_panel({palette.faint, true, ImVec2(14.0f, 9.0f)}, palette);
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(display.x, top_h));
  if (ImGui::Begin("##top-panel", nullptr, kPanelFlags | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar)) {
    pop_panel();
    show_top_bar(app, ctx, palette.accent);
  } else {
    pop_panel();
  }
  // ImGui needs End after every Begin, whatever Begin returned, and the same holds for BeginChild
  // and EndChild.
  ImGui::End();

  // Side panel: resizable from its inner edge, 250 to 560 points wide.
  const float body_h = std::max(display.y - top_h, 1.0f);
  push_panel({palette.faint, true, ImVec2(12.0f, 12.0f)}, palette);
  ImGui::SetNextWindowPos(ImVec2(0, top_h));
  ImGui::SetNextWindowSize(ImVec2(app.side_panel_width, body_h));
  // The least and greatest heights are equal, so dragging can change only the width.
  ImGui::SetNextWindowSizeConstraints(ImVec2(250.0f, body_h), ImVec2(560.0f, body_h));
  if (ImGui::Begin("##side-panel", nullptr, kPanelFlags)) {
    pop_panel();
    // Reads back the width after a drag. The central panel is placed from this value later in the
    // same frame, so the two panels keep meeting at the edge.
    app.side_panel_width = std::clamp(ImGui::GetWindowWidth(), 250.0f, 560.0f);
    if (app.views.side_panel) app.views.side_panel(app, ctx, palette);
  } else {
    pop_panel();
  }
  ImGui::End();

  // Central panel: the rest of the window, with a scroll area and a centred column.
  push_panel({palette.panel, false, ImVec2(20.0f, 14.0f)}, palette);
  ImGui::SetNextWindowPos(ImVec2(app.side_panel_width, top_h));
  // Kept at 1 or more because ImGui takes a size of 0 as a request to fit the contents.
  ImGui::SetNextWindowSize(ImVec2(std::max(display.x - app.side_panel_width, 1.0f), body_h));
  if (ImGui::Begin("##central-panel", nullptr, kPanelFlags | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar)) {
    pop_panel();
    if (ImGui::BeginChild("##central-scroll", ImVec2(0, 0), false)) {
      if (app.scroll_to_top) {
        // SetScrollY acts on the current window, so this has to happen inside the scroll child.
        // The flag is then cleared, or the user could never scroll away from the top.
        ImGui::SetScrollY(0.0f);
        app.scroll_to_top = false;
      }
      CentralColumn column = central_column(ImGui::GetContentRegionAvail().x);
      ImGui::SetCursorPosX(ImGui::GetCursorPosX() + column.leading);
      // Inside the group each new line starts at the column's left edge; without it only the first
      // line would be shifted.
      ImGui::BeginGroup();
      // The wrap position is measured in the window, not from the cursor, so the column's start is
      // added to its width.
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + column.width);
      if (app.views.central_page) app.views.central_page(app, ctx, palette, column.width);
      ImGui::PopTextWrapPos();
      ImGui::EndGroup();
    }
    ImGui::EndChild();
  } else {
    pop_panel();
  }
  ImGui::End();

  // About window, over the panels.
  if (app.show_about) {
    // ImGui takes the window's identity from the part after "###", so it does not depend on the
    // title shown.
    std::string title = "About " + app_title() + "###about";
    // A height of 0 lets the window fit its contents.
    ImGui::SetNextWindowSize(ImVec2(420.0f, 0.0f));
    ImGui::PushStyleColor(ImGuiCol_Border, to_imgui_colour(window_border(app.dark)));
    bool open = app.show_about;
    bool visible = ImGui::Begin(title.c_str(), &open,
                                ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleColor();
    if (visible) show_about_window(palette.muted, palette.accent);
    ImGui::End();
    // Begin sets `open` to false when the user closes the window; storing it here keeps the window
    // away from the next frame on.
    app.show_about = open;
  }
}

}  // namespace orvane
