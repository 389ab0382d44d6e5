/*
 * Draws one catalog model as a header card followed by rows of topic cards, all read afresh from
 * the catalog entry in each frame. A link clicked on the way is only remembered; it is acted on
 * once the last card is closed, because opening a capability replaces the shown page.
 */
#include "model_overview.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "panel_text.hpp"

namespace orvane {

std::size_t overview_columns(float available_width) {
  // A width of 800 gives floor(2.22) = 2 columns. The cap at 3 is tested before the cast, so a
  // huge or infinite width is never converted to an integer.
  const float n = std::floor(available_width / 360.0f);
  if (!(n >= 1.0f)) return 1;  // also a width that is not a number
  return n >= 3.0f ? 3 : static_cast<std::size_t>(n);
}

std::string overview_counts_line(const IndexModel& model) {
  std::size_t capabilities = 0;
  // A capability listed under two topics counts twice.
  for (const IndexTopic& t : model.topics) capabilities += t.caps.size();
  return format_count(capabilities) + " capabilities in " + std::to_string(model.topics.size()) +
         " topics \u00B7 version " + model.version;
}

void show_model_overview(float column, DesktopApp& app, ToolkitContext& ctx, const Palette& palette,
                         std::string_view model_id) {
  const IndexModel* model = catalog_model(model_id);
  if (!model) return;
  ImGui::PushID("##model-overview");
  {
    panel::Card header(palette.card, palette.line, column);
    panel::label(model->field, FontFamily::Bold, 11.5f, palette.muted);
    panel::label(model->display, FontFamily::Bold, 26.0f);
    panel::label(model->summary, FontFamily::Proportional, TextStyles::body, palette.muted);
    panel::label(overview_counts_line(*model), FontFamily::Proportional, TextStyles::small, palette.accent);
  }
  panel::space(10.0f);

  const float available = ImGui::GetContentRegionAvail().x;
  const std::size_t n = overview_columns(std::min(available, column));
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  // The gaps come off before the division: 1180 points, three columns and a gap of 8 give (1180 -
  // 16) / 3 = 388 points a card.
  const float card_w = std::max((std::min(available, column) - gap * static_cast<float>(n - 1)) /
                                    static_cast<float>(n), 1.0f);
  std::optional<std::string> chosen;
  for (std::size_t first = 0; first < model->topics.size(); first += n) {
    const std::size_t last = std::min(first + n, model->topics.size());
    for (std::size_t i = first; i < last; ++i) {
      if (i > first) ImGui::SameLine(0.0f, gap);
      const IndexTopic& topic = model->topics[i];
      // The topic's index keeps links apart when two topics list the same capability key.
      ImGui::PushID(static_cast<int>(i));
      // Grouping makes the whole card one item, so that SameLine can set the next card beside it.
      ImGui::BeginGroup();
      {
        panel::Card card(palette.card, palette.line, card_w);
        panel::label(topic.name, FontFamily::Bold, 15.0f);
        panel::space(2.0f);
        for (const CapTriple& cap : topic.caps) {
          ImGui::PushID(cap.key.c_str());
          if (panel::link(cap.title, TextStyles::body, palette.accent)) chosen = cap.key;
          ImGui::PopID();
        }
      }
      ImGui::EndGroup();
      ImGui::PopID();
    }
    panel::space(6.0f);
  }
  ImGui::PopID();
  if (chosen && app.views.open_capability) app.views.open_capability(app, ctx, model->id, *chosen, true);
}

}  // namespace orvane
