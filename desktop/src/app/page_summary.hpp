// A compact central view: the model's title and counts, or a capability page's title,
// busy state, outcome, answer lines and figures. The window shows it until the full page
// view takes the central panel's place.
#pragma once

#include "desktop_app.hpp"

namespace orvane {

void show_page_summary(DesktopApp& app, ToolkitContext& ctx, const Palette& palette, float width);

}  // namespace orvane
