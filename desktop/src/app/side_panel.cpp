/*
 * Draws the search field with either the hits or the browse tree below it, and the card for a
 * question that was not read. In each frame show_side_panel takes the edited text, fetches the
 * shared hit list, handles the keys and then draws the results in a child window. The tree
 * functions only note a click in a BrowseTreeFrame, and show_search_results acts on it once the
 * tree is drawn. Enter, a clicked row and a clicked tree entry all go through open_from_side_list,
 * which tells readings of the current question from other capabilities.
 */
#include "side_panel.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "capability_page.hpp"
#include "question_routing.hpp"
#include "panel_text.hpp"
#include "text_capture.hpp"
#include "text_fit.hpp"
#include "ov/unicode.hpp"

namespace orvane {

namespace {

constexpr float kTreeTextSize = 13.5f;

// A negative index means the key is not mapped and counts as not pressed. Repeat is on, so a held
// arrow key keeps stepping through the hits.
bool key_pressed(ImGuiKey key) {
  const int index = ImGui::GetKeyIndex(key);
  return index >= 0 && ImGui::IsKeyPressed(index, true);
}

// Both parts must match, and an empty reference matches nothing, so the tree selects no row while
// no capability page is open.
bool same_ref(const std::optional<ModelRef>& ref, std::string_view model_id, std::string_view key) {
  return ref && ref->model_id == model_id && ref->key == key;
}

// Opens a capability the side list names: a reading of the question by its name as the
// card's link opens it, any other afresh.
void open_from_side_list(DesktopApp& app, ToolkitContext& ctx, std::string_view model_id, std::string_view key,
                         bool as_reading) {
  if (as_reading) apply_routed_question(app, ctx, model_id, key);
  else if (app.views.open_capability) app.views.open_capability(app, ctx, model_id, key, true);
}

}  // namespace

// An empty model id on the page stands for kModelId. An empty list of titles also gives null, so
// callers need one test only. The pointer leads into app.routed and must not be kept once that
// changes, which is why it is fetched afresh in each frame.
const std::vector<std::pair<std::string, std::string>>* question_titles_of_open_page(const DesktopApp& app) {
  const auto* page = std::get_if<CapabilityPage>(&app.page);
  if (page == nullptr || !app.routed || !app.question_capability || app.routed->named_titles.empty() ||
      !same_ref(app.question_capability, page->data.model.empty() ? kModelId : std::string_view(page->data.model), page->key))
    return nullptr;
  return &app.routed->named_titles;
}

// The first entry with the key wins. The result points into the list, so it lives no longer than
// the list does.
const std::string* named_title(const std::vector<std::pair<std::string, std::string>>* named, std::string_view key) {
  if (named == nullptr) return nullptr;
  for (const auto& [k, title] : *named)
    if (k == key) return &title;
  return nullptr;
}

// Alpha is scaled along with the colours because the result is premultiplied. Adding 0.5 before
// the truncating cast rounds to the nearest value: in the dark theme 255 gives 56.1, then 56.6,
// and is stored as 56.
Rgba8 search_selection_tint(Rgba8 accent, bool dark) {
  const float f = dark ? 0.22f : 0.10f;
  auto scale = [f](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::clamp(static_cast<float>(v) * f + 0.5f, 0.0f, 255.0f));
  };
  return Rgba8{scale(accent.r), scale(accent.g), scale(accent.b), scale(accent.a)};
}

void show_side_panel(DesktopApp& app, ToolkitContext& ctx, const Palette& palette) {
  // The search field, as wide as the panel.
  if (app.focus_search) {
    // This call applies to the next widget, so it has to come before the search field. The flag is
    // cleared at once, or the field would take the focus back in every frame.
    ImGui::SetKeyboardFocusHere();
    app.focus_search = false;
  }
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(8.0f, 5.0f));
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
  const bool changed = ImGui::InputTextWithHint("##search", "Search this model  (Ctrl+K)", &app.search_text);
  ImGui::PopStyleVar();
  // New text brings another list of hits, in which the old index would point at an unrelated row.
  if (changed) app.search_selection = 0;

  // The cache's own hits, not a copy: the panel is drawn every frame.
  static const std::vector<CatalogHit> kNoHits;
  // Holding the pointer to the end of the function keeps the list alive while `hits` refers to it.
  std::shared_ptr<const std::vector<CatalogHit>> shared;
  if (app.services) shared = search_catalog_shared(*app.services, app.search_text, kSidePanelHits);
  const std::vector<CatalogHit>& hits = shared ? *shared : kNoHits;

  // Escape and Enter end the field's editing in the frame they are pressed, so a field
  // that has just let go counts as focused for them.
  const bool active = ImGui::IsItemActive();
  // This and the test above ask about the last widget submitted, so nothing may be drawn between
  // the search field and here.
  const bool let_go = ImGui::IsItemDeactivated();
  if (active || let_go) {
    // Adding one to the selection, rather than taking one from the size, keeps the test right for
    // an empty list, where the unsigned size would wrap round. With 3 hits the selection stops at
    // 2.
    if (key_pressed(ImGuiKey_DownArrow) && app.search_selection + 1 < hits.size()) ++app.search_selection;
    if (key_pressed(ImGuiKey_UpArrow) && app.search_selection > 0) --app.search_selection;
    // For the rest of this frame `hits` still belongs to the old text, but the blank text makes
    // show_search_results draw the tree and ignore them.
    if (key_pressed(ImGuiKey_Escape)) app.search_text.clear();
  }
  const bool enter = key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter);
  // Enter counts only in the frame the field lets go, so an Enter meant for another widget opens
  // nothing here. The bounds test covers an empty list and a selection left beyond the end of a
  // shorter one.
  if (let_go && enter && app.search_selection < hits.size() && app.views.open_capability) {
    const CatalogHit hit = hits[app.search_selection];
    const bool reading = hit.model_id == kModelId && named_title(question_titles_of_open_page(app), hit.key) != nullptr;
    open_from_side_list(app, ctx, hit.model_id, hit.key, reading);
  }

  panel::space(6.0f);
  if (ImGui::BeginChild("##search-results", ImVec2(0.0f, 0.0f), false)) {
    show_search_results(app, ctx, palette, hits);
  }
  // ImGui wants EndChild after every BeginChild, whatever it returned, so this stays outside the
  // condition.
  ImGui::EndChild();
}

void show_search_row(const CatalogHit& hit, const Palette& palette, Rgba8 detail_ink) {
  panel::label(hit.title, FontFamily::Proportional, TextStyles::body, palette.text);
  panel::label(hit.model_name + " \u00B7 " + hit.topic, FontFamily::Proportional, TextStyles::small, detail_ink);
}

Rgba8 search_row_detail_ink(const Palette& palette, bool chosen, bool dark) {
  return chosen ? header_text(dark) : palette.muted;
}

void show_search_results(DesktopApp& app, ToolkitContext& ctx, const Palette& palette,
                         const std::vector<CatalogHit>& hits) {
  if (ov::trim_white(app.search_text).empty()) {
    BrowseTreeFrame tree;
    tree.dark = app.dark;
    // The request is taken for this frame only. Moving from an optional leaves it engaged, so
    // without the reset the tree would reopen the header and scroll to the row in every frame.
    tree.reveal = std::move(app.reveal_in_tree);
    app.reveal_in_tree.reset();
    if (const auto* page = std::get_if<CapabilityPage>(&app.page)) {
      tree.open_page = ModelRef{std::string(page->data.model.empty() ? kModelId : page->data.model), page->key};
      tree.open_title = shown_title(*page);
    }
    tree.named_titles = question_titles_of_open_page(app);
    std::vector<std::string_view> fields;
    for (const IndexModel& m : model_list()) {
      if (std::find(fields.begin(), fields.end(), m.field) == fields.end()) fields.push_back(m.field);
    }
    for (std::string_view field : fields) show_browse_tree(tree, field, palette);
    // Acted on after the whole tree is drawn, because opening a page may change the question's
    // titles that tree.named_titles points at.
    if (tree.open && app.views.open_capability) {
      open_from_side_list(app, ctx, tree.open->model_id, tree.open->key, tree.open_as_reading);
      // Chosen in the tree: nothing to reveal.
      app.reveal_in_tree.reset();
    }
    if (tree.overview) show_overview_page(app, std::move(*tree.overview));
    return;
  }
  if (hits.empty()) {
    panel::label("Nothing matches. Try fewer or shorter words.", FontFamily::Proportional, TextStyles::body,
                 palette.muted);
    return;
  }

  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImU32 tint = ImGui::GetColorU32(to_imgui_colour(search_selection_tint(selection_hue(app.dark), app.dark)));
  const CatalogHit* clicked = nullptr;
  const auto* named = question_titles_of_open_page(app);
  for (std::size_t i = 0; i < hits.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    // The tint's height is known only once the wrapped text is laid out. So the text is drawn
    // first, into channel 1, and the tint afterwards into channel 0, which Merge puts underneath.
    ImDrawListSplitter splitter;
    splitter.Split(dl, 2);
    splitter.SetCurrentChannel(dl, 1);
    ImGui::SetCursorScreenPos(ImVec2(start.x + 8.0f, start.y + 5.0f));
    ImGui::BeginGroup();
    // The wrap position is relative to the window, unlike the screen position set above. The inset
    // of 8 on either side takes 16 from the width, so a row 300 wide wraps its text at 284.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(width - 16.0f, 1.0f));
    // A reading of the question by the title its page shows.
    const std::string* title = hits[i].model_id == kModelId ? named_title(named, hits[i].key) : nullptr;
    // Filled only for a renamed row; the others are drawn straight from `hits` without a copy.
    CatalogHit shown_hit;
    if (title != nullptr) {
      shown_hit = hits[i];
      shown_hit.title = *title;
    }
    show_search_row(title != nullptr ? shown_hit : hits[i], palette,
                    search_row_detail_ink(palette, i == app.search_selection, app.dark));
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    const ImVec2 end(start.x + width, ImGui::GetItemRectMax().y + 5.0f);
    splitter.SetCurrentChannel(dl, 0);
    if (i == app.search_selection) dl->AddRectFilled(start, end, tint, 6.0f);
    splitter.Merge(dl);
    // Back to the row's top, so that the button covers the text and then leaves the cursor below
    // the row for the next one.
    ImGui::SetCursorScreenPos(start);
    if (ImGui::InvisibleButton("##row", ImVec2(width, end.y - start.y))) clicked = &hits[i];
    if (hits.size() >= 2 && i == app.search_selection) ImGui::ScrollToBringRectIntoView(window, ImRect(start, end));
    ImGui::PopID();
  }
  if (clicked && app.views.open_capability) {
    const CatalogHit hit = *clicked;  // the opener may redraw nothing, but keep it safe
    open_from_side_list(app, ctx, hit.model_id, hit.key,
                        hit.model_id == kModelId && named_title(named, hit.key) != nullptr);
  }
}

// Only the model whose id is kModelId gets a tree; a field without it draws nothing.
void show_browse_tree(BrowseTreeFrame& tree, std::string_view field, const Palette& palette) {
  for (const IndexModel& m : model_list()) {
    if (m.field == field && m.id == kModelId) show_model_tree(tree, m, palette);
  }
}

void show_model_tree(BrowseTreeFrame& tree, const IndexModel& model, const Palette& palette) {
  std::size_t n = 0;
  for (const IndexTopic& t : model.topics) n += t.caps.size();
  ImGui::PushID(model.id.c_str());
  if (panel::link("Overview \u00B7 " + std::to_string(n) + " capabilities", TextStyles::small, palette.accent))
    tree.overview = std::string(kModelId);
  for (const IndexTopic& topic : model.topics) {
    const bool reveal = tree.reveal && tree.reveal->model_id == model.id &&
                        std::any_of(topic.caps.begin(), topic.caps.end(),
                                    [&](const CapTriple& c) { return c.key == tree.reveal->key; });
    // Must come just before the header it applies to. Headers without the revealed key keep the
    // state the user gave them.
    if (reveal) ImGui::SetNextItemOpen(true);
    bool open = false;
    {
      panel::FontScope font(FontFamily::Proportional, kTreeTextSize);
      ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_colour(header_text(tree.dark)));
      // The header's open state lives under the model id and the topic name.
      const std::string id = topic.name + "###topic/" + model.id + "/" + topic.name;
      // ImGui shows only the part before ### and takes the id from the rest, so the capture below
      // notes the bare topic name.
      open = ImGui::CollapsingHeader(id.c_str());
      ImGui::PopStyleColor();
      note_drawn_text(topic.name);
    }
    if (open) show_topic_capabilities(tree, model, topic);
  }
  ImGui::PopID();
}

void show_topic_capabilities(BrowseTreeFrame& tree, const IndexModel& model, const IndexTopic& topic) {
  panel::FontScope font(FontFamily::Proportional, kTreeTextSize);
  // Read after the font scope begins, so that titles are measured in the font and size they are
  // drawn in.
  const ImFont& face = *ImGui::GetFont();
  const float size = ImGui::GetFontSize();
  std::string shortened;
  for (const CapTriple& cap : topic.caps) {
    const bool selected = same_ref(tree.open_page, model.id, cap.key);
    // The open page's row by the page's own title, which a question's names may rename, and
    // the question's other readings by the titles their pages show.
    const std::string* reading = model.id == kModelId ? named_title(tree.named_titles, cap.key) : nullptr;
    const std::string& title = selected && !tree.open_title.empty() ? tree.open_title
                               : reading != nullptr                ? *reading
                                                                   : cap.title;
    // The key tells apart rows whose shown text is equal, such as two long titles cut to the same
    // beginning.
    ImGui::PushID(cap.key.c_str());
    // A title wider than the panel ends with "…" and is read whole on hover.
    const std::size_t kept = ellipsis_cut(title, ImGui::GetContentRegionAvail().x, face, size);
    const bool cut = kept < title.size();
    if (cut) shortened.assign(title, 0, kept).append(kEllipsis);
    const std::string& shown = cut ? shortened : title;
    const bool clicked = ImGui::Selectable(shown.c_str(), selected);
    note_drawn_text(shown);
    panel::note_widget_rect(shown);
    if (cut && ImGui::IsItemHovered()) {
      // Passed through "%s" because a percent sign in a title would otherwise be read as a format.
      ImGui::SetTooltip("%s", title.c_str());
      note_drawn_text(title);
    }
    // The open page's row is centred, and only in the frame that took a reveal request. A request
    // for another capability opens its topic but does not scroll here.
    if (selected && tree.reveal) ImGui::SetScrollHereY(0.5f);
    if (clicked) {
      tree.open = ModelRef{model.id, cap.key};
      tree.open_as_reading = reading != nullptr;
    }
    ImGui::PopID();
  }
}

// ---- Not-understood panel ------------------------------------------------------------

std::optional<ModelRef> show_closest_capabilities(const std::vector<CatalogHit>& candidates,
                                                  const Palette& palette) {
  std::optional<ModelRef> chosen;
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // Taken before anything is drawn, while the cursor is still at the left edge and the available
  // width is that of the full line.
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  auto width_of = [](std::string_view text) {
    panel::FontScope font(FontFamily::Proportional, TextStyles::small);
    return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
  };
  // One row from left to right, wrapping onto further lines as needed.
  auto place = [&](float w, bool first) {
    if (first) return;
    // SameLine moves the cursor to where the item would start, and NewLine then gives that place
    // up if the item would not fit. With the edge at 300 and the cursor at 220, a width of 80
    // stays and 90 wraps.
    ImGui::SameLine(0.0f, spacing);
    if (ImGui::GetCursorScreenPos().x + w > right) ImGui::NewLine();
  };
  const char* lead = "Closest capabilities:";
  place(width_of(lead), true);
  {
    panel::FontScope font(FontFamily::Proportional, TextStyles::small);
    ImGui::PushStyleColor(ImGuiCol_Text, to_imgui_colour(palette.muted));
    ImGui::TextUnformatted(lead);
    ImGui::PopStyleColor();
    note_drawn_text(lead);
  }
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const CatalogHit& c = candidates[i];
    const std::string text = c.title + " (" + c.model_name + ")";
    place(width_of(text), false);
    ImGui::PushID(static_cast<int>(i));
    if (panel::link(text, TextStyles::small, palette.accent)) chosen = ModelRef{std::string(c.model_id), c.key};
    ImGui::PopID();
  }
  return chosen;
}

std::optional<ModelRef> show_not_understood(std::string_view ask_text, const NotUnderstood& outcome,
                                            const Palette& palette) {
  panel::label("Not read", FontFamily::Bold, TextStyles::body);
  panel::question_label(ask_text, palette.muted);
  panel::label(outcome.message, FontFamily::Proportional, TextStyles::body, palette.bad);
  if (outcome.candidates.empty()) return std::nullopt;
  return show_closest_capabilities(outcome.candidates, palette);
}

void show_not_understood_card(DesktopApp& app, ToolkitContext& ctx, const Palette& palette) {
  if (!app.not_understood) return;
  // Declared outside the block so that the card is closed before a click is acted on.
  std::optional<ModelRef> chosen;
  {
    ImGui::PushID("##not-understood");
    panel::Card card(palette.card, palette.line);
    chosen = show_not_understood(app.ask_text, *app.not_understood, palette);
    ImGui::PopID();
  }
  panel::space(10.0f);
  if (chosen) {
    // Cleared only now, since the card reads it while drawing, and cleared even if no
    // open_capability hook is set.
    app.not_understood.reset();
    if (app.views.open_capability) app.views.open_capability(app, ctx, chosen->model_id, chosen->key, true);
  }
}

}  // namespace orvane
