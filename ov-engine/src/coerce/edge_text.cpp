// Edge-list texts are read with three fixed patterns through the runtime's regular
// expressions (compiled once per thread in its pattern cache): a separator between
// edges, the dash form "A-B 4" and the space form "A B 4", each of which must match a
// whole piece.
#include "edge_text.hpp"

#include "ov/compare.hpp"
#include "ov/regex.hpp"
#include "ov/text.hpp"
#include "ov/unicode_text.hpp"

namespace ov::detail {
namespace {

constexpr std::string_view kSeparator = R"([;,]\s*)";
constexpr std::string_view kDashForm = R"(\s*([^\s\-–]+)\s*[-–]\s*([^\s\-–]+)(?:\s+([-+−]?[\d.]+(?:[eE][-+]?\d+)?))?\s*)";
constexpr std::string_view kSpaceForm = R"(\s*(\S+)\s+(\S+)(?:\s+([-+−]?[\d.]+(?:[eE][-+]?\d+)?))?\s*)";

// The groups that took part in a whole-piece match; nothing when it does not match.
// Every failure of the runtime ends the reading as a refusal without a message.
ScriptResultOf<std::optional<std::vector<InputValue>>> full_match(std::string_view pattern,
                                                                  const ScriptValue& piece) {
  PatternRef compiled = OV_TRY(re_compile(pattern, 0));
  ScriptValue match = OV_TRY(re_call(*compiled, "fullmatch", piece));
  if (match.tag() == Tag::None) return std::optional<std::vector<InputValue>>();
  ScriptValue groups = OV_TRY(match_method(match_box(match), "groups", {}));
  ValueVec items = OV_TRY(value_iter_collect(groups));
  return std::optional<std::vector<InputValue>>(values_to_inputs(items));
}

ScriptResultOf<ValueVec> split_pieces(std::string_view text) {
  PatternRef separator = OV_TRY(re_compile(kSeparator, 0));
  ScriptValue pieces = OV_TRY(re_split(*separator, value_new_str(text)));
  return value_iter_collect(pieces);
}

}  // namespace

std::variant<EdgeRows, CoerceFailure> read_edge_text_rows(std::string_view symbol, std::string_view text) {
  auto pieces = split_pieces(trim_white(text));
  if (!pieces.ok()) return CoerceFailure{};
  EdgeRows rows;
  for (const ScriptValue& piece : pieces.value()) {
    const std::string_view trimmed = trim_white(str_view(piece));
    if (trimmed.empty()) continue;
    auto row = full_match(kDashForm, piece);
    if (row.ok() && !row.value()) row = full_match(kSpaceForm, piece);
    if (!row.ok()) return CoerceFailure{};
    if (!row.value()) {
      return CoerceFailure{std::string(symbol) + ": cannot read the edge " + repr_str(trimmed) +
                           "; write 'A-B 4' or 'A B 4'"};
    }
    rows.push_back(std::move(*row.value()));
  }
  return rows;
}

}  // namespace ov::detail
