// Private: finding a request input's declaration and walking the inputs declared as
// texts, shared by the planner's reading and the drawers for text, choice, yes/no and
// edge-list inputs. Implemented in planner_records.cpp.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ov/figures.hpp"

namespace ov {

// The declaration of the input named `symbol`; nothing for an undeclared name.
const InputInfo* find_input_info(std::span<const InputInfo> infos, std::string_view symbol);

inline const InputInfo* find_input_info(const PlannerContext& context, std::string_view symbol) {
  return find_input_info(context.input_infos, symbol);
}

struct NamedText {
  std::string name;
  std::string text;
};

// The next request input from `position` on that is declared as a text and holds a text
// (not a list or an object); `position` moves past every input looked at.
std::optional<NamedText> next_text_input(const PlannerContext& context, std::size_t& position);

}  // namespace ov
