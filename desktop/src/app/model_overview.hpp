// The model overview: the central page when no capability is open (the home page, and a
// model chosen in the browse tree). A header card with the model's catalog entry, then
// one card per topic, up to three side by side, with a link per capability that opens it
// and computes its worked example.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "desktop_app.hpp"
#include "orvane/index_documents.hpp"

namespace orvane {

// Draws the overview of `model_id` in a column `column` points wide; nothing for a model
// the catalog does not hold.
void show_model_overview(float column, DesktopApp& app, ToolkitContext& ctx, const Palette& palette,
                         std::string_view model_id);

// Topic cards per row for an available width: one per whole 360 points, 1 to 3.
std::size_t overview_columns(float available_width);
// "{} capabilities in {} topics · version {}".
std::string overview_counts_line(const IndexModel& model);

}  // namespace orvane
