// Opening a capability: the page of one capability of this model, built from its page
// data, its display data in the model's index and its topic in the catalog, made the
// shown page; with `reset` its worked example is computed at once.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "desktop_app.hpp"

namespace orvane {

// The page of `key` as it opens: every row holds the worked example, no result, not
// busy. Nothing for a key without page data.
std::optional<CapabilityPage> build_capability_page(std::string_view key, bool dark);

// The display data the page's header shows: in the names of the page's question where
// they rename something.
const CapData* shown_cap_data(const CapabilityPage& page);
// The page's title in the names of its question ("Gauss-Seidel iteration for Mx = c").
const std::string& shown_title(const CapabilityPage& page);
// The reader's message on the page's reading card in the names of the page's question
// where they rename something; `message` as it is otherwise.
const std::string& shown_reading_message(const CapabilityPage& page, const std::string& message);
// The form's labels in the names of the page's question where they rename something;
// none otherwise, each row then shown by its own symbol and meaning.
std::span<const FormLabel> named_labels(const CapabilityPage& page);

// Shows the page of one capability (the frame's open_capability hook). A model other
// than this one, or a key without page data, changes nothing.
void open_capability(DesktopApp& app, ToolkitContext& ctx, std::string_view model_id, std::string_view key,
                     bool reset);

}  // namespace orvane
