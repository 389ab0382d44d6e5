// The application state, owned by the GUI thread, and the frame loop: create_app builds
// the state when the window exists, warm_up prepares the model off the GUI thread, and
// update_frame takes worker results, handles the global shortcuts and lays out the top
// bar, the side panel, the central panel and the About window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "catalog_search.hpp"
#include "question_routing.hpp"
#include "records.hpp"
#include "results_channel.hpp"
#include "theme.hpp"
#include "toolkit.hpp"
#include "worker_threads.hpp"

namespace orvane {

inline constexpr std::string_view kModelId = "linear_algebra";
inline constexpr std::string_view kAppVersion = "1.2.0";

// The three option values of the command line.
struct LaunchOptions {
  std::optional<std::string> open;
  std::optional<std::string> theme;
  std::optional<std::string> ask;
};

struct ModelRef {
  std::string model_id;
  std::string key;
};

// The last question that no capability reads, as the not-understood panel shows it.
using NotUnderstood = NotRead;

struct HomePage {};
struct ModelOverviewPage {
  std::string model_id;
};
using Page = std::variant<HomePage, ModelOverviewPage, CapabilityPage>;

struct DesktopApp;

// What the frame loop draws inside its regions and how a question is asked: the side
// panel, the page view and question routing fill these; a missing entry draws nothing.
struct RegionViews {
  void (*side_panel)(DesktopApp& app, ToolkitContext& ctx, const Palette& palette) = nullptr;
  void (*central_page)(DesktopApp& app, ToolkitContext& ctx, const Palette& palette, float width) = nullptr;
  void (*ask_question)(DesktopApp& app, ToolkitContext& ctx) = nullptr;
  void (*open_capability)(DesktopApp& app, ToolkitContext& ctx, std::string_view model_id, std::string_view key,
                          bool reset) = nullptr;
};

// Counts shown in the About window, one entry per catalog model.
struct CatalogFacts {
  std::string title;  // "Orvane " and the model's display name
  struct Model {
    std::string id;
    std::string version;
    std::size_t topics = 0;
    std::size_t capabilities = 0;
  };
  std::vector<Model> models;
};
// Read once from the built-in catalog.
const CatalogFacts& catalog_facts();
// The window title: "Orvane " followed by this model's display name, or "Orvane".
std::string app_title();

struct DesktopApp {
  Page page = HomePage{};
  ResultsSender results_tx;
  ResultsReceiver results_rx;
  std::string search_text;
  std::string ask_text;
  std::optional<RoutedQuestion> routed;
  std::optional<NotUnderstood> not_understood;
  std::optional<std::string> focus_input;
  std::optional<ModelRef> question_capability;
  std::optional<ModelRef> reveal_in_tree;
  std::size_t search_selection = 0;
  std::uint64_t generation = 0;
  bool dark = false;
  bool focus_search = false;
  bool show_about = false;
  bool scroll_to_top = false;

  // Fixed for the life of the application.
  const WorkerServices* services = nullptr;
  RegionViews views;
  ThreadStarter start_thread = &start_detached_thread;
  float side_panel_width = 330.0f;  // kept while the program runs
};

// Builds the application: fonts, theme, results channel, warm-up thread, then the --ask
// question or the --open page.
std::unique_ptr<DesktopApp> create_app(ToolkitContext& ctx, LaunchOptions options, const WorkerServices& services,
                                       const RegionViews& views);

// Body of the warm-up thread: builds the model and the question reader's index.
void warm_up(const WorkerServices* services);

// One frame: results, shortcuts, the four regions. Needs a current ImGui frame.
void update_frame(DesktopApp& app, ToolkitContext& ctx);

// ---- Steps of the frame, callable on their own ---------------------------------------

// Applies every waiting worker message that belongs to the shown page and generation;
// drops the rest.
void apply_worker_messages(DesktopApp& app, ToolkitContext& ctx);
// Ctrl+K and Ctrl+Enter / Enter; must run inside a frame, before any widget.
void take_shortcuts(DesktopApp& app, ToolkitContext& ctx);

// Makes `page` the shown page: the old page is dropped, the generation advances so that
// nothing on its way for the old page is applied, the central panel scrolls to its top and
// the not-understood panel of an earlier question is closed.
void show_capability_page(DesktopApp& app, CapabilityPage page);
// The same for Home and for a model's overview; the generation stays.
void show_home_page(DesktopApp& app);
void show_overview_page(DesktopApp& app, std::string model_id);

// Hands the shown page's request to a new compute thread. Nothing unless a capability
// page is shown. A thread that cannot start shows the crash result at once, so the page
// never stays busy with nothing on its way.
void start_compute(DesktopApp& app, ToolkitContext& ctx);

// Re-renders the shown page's figures for the current theme on a worker thread when they
// were drawn for the other one. True when a thread was started.
bool rerender_for_theme(DesktopApp& app, ToolkitContext& ctx);

// The central column: c = min(w − 14, 1180), centred with the leading space s.
struct CentralColumn {
  float leading;
  float width;
};
CentralColumn central_column(float available_width);

// Top bar and About window.
void show_top_bar(DesktopApp& app, ToolkitContext& ctx, Rgba8 accent);
void show_top_right_buttons(DesktopApp& app, ToolkitContext& ctx);
void show_about_window(Rgba8 muted, Rgba8 accent);
void switch_theme(DesktopApp& app, ToolkitContext& ctx);
std::string format_count(std::uint64_t count);
std::string about_counts_line(const CatalogFacts& facts);
// Label of the theme switch: "☀ Light" while dark, "☾ Dark" while light.
const char* theme_switch_label(bool dark);

}  // namespace orvane
