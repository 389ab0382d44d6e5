// A stand-in for the page's opener in tests of the panels that open capabilities: it
// builds the page from the capability's real page data, as the window does, and records
// every opening.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop_app.hpp"
#include "la/registration.hpp"
#include "orvane/page_data.hpp"

namespace orvane::testing {

inline std::vector<std::string>& openings() {
  static std::vector<std::string> log;
  return log;
}

inline void open_from_page_data(DesktopApp& app, ToolkitContext& ctx, std::string_view model, std::string_view key,
                                bool reset) {
  openings().push_back(std::string(key) + (reset ? " reset" : ""));
  if (model != kModelId) return;
  std::optional<CapabilityPageData> data = build_capability_page_data(key);
  if (!data) return;
  CapabilityPage page;
  page.key = std::string(key);
  page.data = std::move(*data);
  page.registration = &la::linear_algebra_registration();
  show_capability_page(app, std::move(page));
  app.reveal_in_tree = ModelRef{std::string(model), std::string(key)};
  app.question_capability.reset();
  if (reset) start_compute(app, ctx);
}

}  // namespace orvane::testing
