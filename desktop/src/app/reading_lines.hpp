// The two lines of a capability page's question block ("Read as:" and "Or read as:")
// and the lists that open under the page's choosers (an input's choices and the "Find"
// target list).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop_app.hpp"

namespace orvane {

// "Read as:" and the page's title; "(your choice)" after it when the page is not the
// capability the question was read as.
void show_read_as_line(std::string_view title, bool own_reading, const Palette& palette);

// "Or read as:" and one link per hit: its title, or "{title} ({model name})" for a hit of
// another model. A clicked link's model id and key go into `chosen`.
void show_other_readings_line(std::span<const CatalogHit* const> hits, std::string_view page_model_id,
                              const Palette& palette, std::optional<ModelRef>& chosen);
// The text of one link.
std::string other_reading_text(const CatalogHit& hit, std::string_view page_model_id);

// The list under an input's chooser: "— default —" first for an optional input, then one
// row per option. True when `value` changed.
bool show_choice_options(std::span<const std::string> options, bool required, std::string& value);

// The list under the "Find" chooser: "{symbol} — {meaning}" per form row. True when
// `target` changed.
bool show_target_options(std::span<const FormInput> rows, std::optional<std::string>& target);
std::string target_option_text(const FormInput& row);

}  // namespace orvane
