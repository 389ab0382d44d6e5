// The left side panel: the search field with its results (a keyboard selection over
// the hits of catalog search) or, while the search text is blank, the browse tree of the
// catalog's topics; and the not-understood panel that the central page shows for a
// question no capability reads.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop_app.hpp"
#include "orvane/index_documents.hpp"

namespace orvane {

// How many hits the panel lists.
inline constexpr std::size_t kSidePanelHits = 60;

// The panel's contents (the frame's side_panel hook).
void show_side_panel(DesktopApp& app, ToolkitContext& ctx, const Palette& palette);
// The results area: the hit rows, or the browse tree while the search text is blank.
void show_search_results(DesktopApp& app, ToolkitContext& ctx, const Palette& palette,
                         const std::vector<CatalogHit>& hits);
// One result row: the title, then "{model} · {topic}" in `detail_ink`.
void show_search_row(const CatalogHit& hit, const Palette& palette, Rgba8 detail_ink);
// The titles of the readings of the question whose reading the open page is that the
// question's names rename (`RoutedQuestion::named_titles`); null while no such page is open.
const std::vector<std::pair<std::string, std::string>>* question_titles_of_open_page(const DesktopApp& app);
// The title `key` has in `named`, or null.
const std::string* named_title(const std::vector<std::pair<std::string, std::string>>* named, std::string_view key);
// The ink of a row's "{model} · {topic}" line: `muted`, and on the chosen row's pink
// tint the header ink, which clears 4.5:1 on the pink where `muted` does not.
Rgba8 search_row_detail_ink(const Palette& palette, bool chosen, bool dark);

// What a click in the browse tree asks for, noted while the tree is drawn.
struct BrowseTreeFrame {
  std::optional<ModelRef> reveal;      // the reveal request taken this frame
  std::optional<ModelRef> open_page;   // the capability page shown
  std::string open_title;              // its title as the page shows it, in its question's names
  // While the open page is a question's reading, the titles of the question's readings that
  // its names rename, by key: their rows say them and open those readings, as the card's
  // links do. Null otherwise.
  const std::vector<std::pair<std::string, std::string>>* named_titles = nullptr;
  bool open_as_reading = false;        // the capability clicked is one of those readings
  std::optional<ModelRef> open;        // a capability clicked
  std::optional<std::string> overview;  // a model whose overview was asked for
  bool dark = false;                    // the theme the tree is drawn in
};
// The models of one catalog field.
void show_browse_tree(BrowseTreeFrame& tree, std::string_view field, const Palette& palette);
// One model: its overview link and a collapsible header per topic.
void show_model_tree(BrowseTreeFrame& tree, const IndexModel& model, const Palette& palette);
// The capabilities of one topic, as selectable rows; a title wider than the panel ends
// with "…" and shows whole on hover.
void show_topic_capabilities(BrowseTreeFrame& tree, const IndexModel& model, const IndexTopic& topic);

// The not-understood panel's body: "Not read", the question, the message and the closest
// capabilities. Gives the candidate clicked, if any.
std::optional<ModelRef> show_not_understood(std::string_view ask_text, const NotUnderstood& outcome,
                                            const Palette& palette);
// The candidates line: "Closest capabilities:" and one link per candidate.
std::optional<ModelRef> show_closest_capabilities(const std::vector<CatalogHit>& candidates, const Palette& palette);
// The not-understood panel as the central page shows it, in its card, followed by 10
// points of space; a candidate clicked clears the panel and opens that capability.
// Draws nothing while no question is left unread.
void show_not_understood_card(DesktopApp& app, ToolkitContext& ctx, const Palette& palette);

// The selected row's fill: the selection hue scaled by 0.22 (dark) or 0.10 (light), premultiplied.
Rgba8 search_selection_tint(Rgba8 hue, bool dark);

}  // namespace orvane
