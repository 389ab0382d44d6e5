// A network as one picture: the edges of an "edges" input (or of an output that lists
// edges) as lines, the nodes as labelled discs on a circle or at coordinates a matrix
// input gives, the nodes the answer names filled, those the other inputs name ringed,
// and one computed number under each node when the answer holds one per node.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "figure_inputs.hpp"
#include "svg_text.hpp"
#include "ov/coerce.hpp"
#include "ov/figures_general.hpp"
#include "ov/number_text.hpp"
#include "ov/text.hpp"
#include "ov/unicode_text.hpp"
#include "ov/utf8.hpp"
#include "ov/white_space.hpp"

namespace ov {
namespace {

// Draws a network from an edge list as one SVG picture. read_edges takes the list from an input
// or, failing that, from an output, and draw_graph derives the node list from it in order of first
// appearance. That order is the shared index for positions, discs and the numbers below them. Node
// names are compared as plain texts throughout, so the readers of answers and inputs first turn
// their values into the same text form. Lines are written before discs so that the discs cover the
// line ends.
constexpr std::size_t kMaxEdges = 60;
// A graph with more distinct nodes is not drawn at all, rather than drawn in part.
constexpr std::size_t kMaxNodes = 32;
constexpr std::size_t kMaxListItems = 64;
constexpr std::size_t kMaxWeightedEdges = 30;  // more weights would cover the lines

// `shown_name` is an input's name or an output's symbol. It goes into the title, and it also keeps
// the edge input itself from being searched for node names.
struct EdgeSource {
  std::vector<Edge> edges;
  std::string shown_name;
  bool from_output = false;
};

// The coerced edge list of an "edges" input; nothing for any other input or value.
std::optional<std::vector<Edge>> edges_of_input(const PlannerContext& context, const NamedInput& input) {
  const InputInfo* info = find_input_info(context, input.name);
  if (info == nullptr || info->type != "edges" || !info->spec) return std::nullopt;
  CoerceResult coerced = coerce_input(*info->spec, input.value);
  auto* value = std::get_if<CoercedValue>(&coerced);
  // A failed coercion leaves no CoercedValue in the variant, so `value` is null and the input
  // counts as having no edges.
  if (value == nullptr || value->kind() != CoercedValue::Kind::Edges) return std::nullopt;
  // Moves the list out of the local result instead of copying it.
  return std::move(std::get<std::vector<Edge>>(value->payload));
}

// Strings are taken without quotes and other values as their JSON text, so "a" gives a and the
// number 3 gives 3.
std::string item_text(const JsonValue& item) { return item.is_string() ? item.as_string() : write_json(item); }

std::optional<EdgeSource> read_edges(const PlannerContext& context) {
  for (const NamedInput& input : context.inputs) {
    auto edges = edges_of_input(context, input);
    if (!edges) continue;
    if (!edges->empty()) return EdgeSource{std::move(*edges), input.name, false};
    break;  // the first edge list decides, even an empty one: the outputs are read instead
  }
  for (const FigureOutput& out : context.outputs) {
    // The first array output with "edge" in its symbol decides, and later ones are not looked at.
    if (out.symbol.find("edge") == std::string::npos || !out.value.is_array()) continue;
    const JsonArray& items = out.value.as_array();
    EdgeSource source{{}, out.symbol, true};
    // An output's list is read up to 60 edges and the rest ignored, whereas an input's list above
    // that limit makes draw_graph give up.
    for (std::size_t i = 0; i < items.size() && i < kMaxEdges; ++i) {
      // One entry that is not a list of at least two items drops the figure, since a partial graph
      // would misstate the answer.
      if (!items[i].is_array() || items[i].as_array().size() < 2) return std::nullopt;
      const JsonArray& pair = items[i].as_array();
      // Items after the second are ignored, so edges from an output carry no weight.
      source.edges.push_back(Edge{item_text(pair[0]), item_text(pair[1]), std::nullopt});
    }
    return source;
  }
  return std::nullopt;
}

bool contains(const std::vector<std::string>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// "+"? digits, within 64 bits, below `rows`.
std::optional<std::size_t> row_number(std::string_view text, std::size_t rows) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(ch - '0');
    // Tests before multiplying, because unsigned overflow would wrap silently to a small row
    // number. After 1844674407370955161 a digit 5 still fits in 64 bits, but a 6 does not.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  // Rows are numbered from 0, so with 4 rows the texts 0 to 3 are accepted.
  if (value >= rows) return std::nullopt;
  return static_cast<std::size_t>(value);
}

// Positions from the last matrix input whose rows the node texts number; else nothing.
std::optional<std::vector<std::pair<double, double>>> given_positions(const PlannerContext& context,
                                                                       const std::vector<std::string>& nodes) {
  std::optional<std::vector<std::pair<double, double>>> found;
  for (const NamedInput& input : context.inputs) {
    const InputInfo* info = find_input_info(context, input.name);
    if (info == nullptr || info->type != "matrix" || !info->spec) continue;
    CoerceResult coerced = coerce_input(*info->spec, input.value);
    auto* value = std::get_if<CoercedValue>(&coerced);
    if (value == nullptr || value->kind() != CoercedValue::Kind::Matrix) continue;
    const auto& rows = std::get<std::vector<std::vector<double>>>(value->payload);
    // A matrix counts as coordinates if its first row has exactly two columns, read as x and y.
    if (rows.empty() || rows.front().size() != 2) continue;
    std::vector<std::pair<double, double>> positions;
    for (const std::string& node : nodes) {
      auto row = row_number(node, rows.size());
      // Stopping early leaves fewer positions than nodes, and the size test after the loop then
      // passes over this matrix.
      if (!row || rows[*row].size() < 2) break;
      positions.emplace_back(rows[*row][0], rows[*row][1]);
    }
    // A later matrix that fits replaces an earlier one. It may have more rows than there are
    // nodes.
    if (positions.size() == nodes.size()) found = std::move(positions);
  }
  return found;
}

// One equal-aspect frame around the positions, mapped into the plot area.
void fit_positions(std::vector<std::pair<double, double>>& positions) {
  double lx = INFINITY, gx = -INFINITY, ly = INFINITY, gy = -INFINITY;
  for (const auto& [x, y] : positions) {
    // NaN coordinates are kept out of the extent. Such a node is left undrawn later by the
    // all_finite tests.
    if (!std::isnan(x)) lx = std::min(lx, x), gx = std::max(gx, x);
    if (!std::isnan(y)) ly = std::min(ly, y), gy = std::max(gy, y);
  }
  // A tiny positive start keeps the span above zero when all points coincide.
  double span = 1e-300;
  for (double extent : {gx - lx, gy - ly})
    if (!std::isnan(extent)) span = std::max(span, extent);
  // The frame is 1.16 spans high, which leaves a margin of 8% of the span on either side. The
  // width follows the 408 by 234 plot area so both axes have one scale: points spread 10 by 4 get
  // hy = 5.8 and hx of about 10.11, roughly 20.2 pixels per unit both ways.
  const double hy = 0.58 * span;
  const double hx = hy * 408 / 234;
  auto range = [](double centre, double half) {
    double lo = centre - half, hi = centre + half;
    // A tiny half-width vanishes when added to a much larger centre, leaving lo equal to hi and a
    // division by zero below. If all points share x = 5, the range is widened by 0.5 to 4.5 to
    // 5.5, which puts them in the middle.
    if (!(lo < hi) || !std::isfinite(hi - lo)) {
      const double p = lo == 0 ? 1.0 : 0.1 * std::fabs(lo);
      lo -= p;
      hi += p;
    }
    return std::pair{lo, hi};
  };
  const auto [x_lo, x_hi] = range((lx + gx) / 2, hx);
  const auto [y_lo, y_hi] = range((ly + gy) / 2, hy);
  for (auto& [x, y] : positions) {
    x = 96 + 408 * (x - x_lo) / (x_hi - x_lo);
    // SVG's y grows downwards, so the value is subtracted: the lowest maps to 278 and the highest
    // to 44.
    y = 278 - 234 * (y - y_lo) / (y_hi - y_lo);
  }
}

// Splits a text at any of three separator characters; pieces are trimmed, empty ones skipped.
struct SplitState {
  // A view, not a copy: the text must outlive the state and the pieces taken from it.
  std::string_view text;
  std::size_t at = 0;
};

// Reads "1, 2;3" with the separators comma, semicolon and space as 1, 2 and 3. The empty piece
// between the comma and the space is skipped.
std::optional<std::string_view> next_split_piece(SplitState& state, char a, char b, char c) {
  while (state.at < state.text.size()) {
    std::size_t end = state.at;
    while (end < state.text.size() && state.text[end] != a && state.text[end] != b && state.text[end] != c) ++end;
    const std::string_view piece = detail::trim_white(state.text.substr(state.at, end - state.at));
    // Steps over the separator. Staying on it would make the next search find the same empty piece
    // without end.
    state.at = end < state.text.size() ? end + 1 : end;
    if (!piece.empty()) return piece;
  }
  return std::nullopt;
}

// The text of a list item that may name a node: a string, or a whole number in 64 bits.
std::optional<std::string> name_text(const JsonValue& item) {
  if (item.is_string()) return item.as_string();
  // The number is parsed and written again, which gives it one spelling to compare with node
  // names.
  if (item.is_number())
    if (auto i = detail::read_int64_text(item.number_text())) return format_int(*i);
  return std::nullopt;
}

// Matches anywhere in the symbol and is case-sensitive, so "nearest_city" counts and "Best" does
// not.
bool names_a_node_in_its_symbol(std::string_view symbol) {
  for (std::string_view word : {"best", "most", "node", "nearest", "farthest"})
    if (symbol.find(word) != std::string_view::npos) return true;
  return false;
}

struct NodeValues {
  std::string symbol;
  std::vector<std::string> texts;
};

void read_answer_names(const PlannerContext& context, const std::vector<std::string>& nodes,
                       std::vector<std::string>& filled, std::optional<NodeValues>& values) {
  for (const FigureOutput& out : context.outputs) {
    if (out.value.is_array()) {
      const JsonArray& items = out.value.as_array();
      // Empty lists are skipped here, otherwise `all_nodes` would stay true for a list that names
      // nothing.
      if (items.empty() || items.size() > kMaxListItems) continue;
      std::vector<std::optional<std::string>> texts;
      texts.reserve(items.size());
      bool all_nodes = true;
      for (const JsonValue& item : items) {
        texts.push_back(name_text(item));
        all_nodes = all_nodes && texts.back() && contains(nodes, *texts.back());
      }
      // A list with one item per node that are not all node names is tried as numbers. The first
      // that converts is kept and later ones do not replace it.
      if (!values && items.size() == nodes.size() && !all_nodes) {
        if (auto numbers = finite_number_list(items)) {
          NodeValues v{out.symbol, {}};
          for (double x : *numbers) v.texts.push_back(format_shown_digits(x, 3));
          values = std::move(v);
          continue;
        }
      }
      // A list as long as the node list is not treated as a choice among nodes. With five nodes,
      // ["a","c"] fills a and c, while an ordering of all five fills none.
      if (all_nodes && items.size() < nodes.size())
        for (const auto& text : texts)
          if (!contains(filled, *text)) filled.push_back(*text);
      continue;
    }
    if (!out.value.is_string() && !out.value.is_number()) continue;
    auto text = name_text(out.value);
    // A single value needs a hint in its symbol as well, since a plain count of 3 could otherwise
    // be taken for the node 3.
    if (text && contains(nodes, *text) && names_a_node_in_its_symbol(out.symbol)) filled.push_back(*text);
  }
}

void read_input_names(const PlannerContext& context, const EdgeSource& source, const std::vector<std::string>& nodes,
                      std::vector<std::string>& ringed) {
  for (const NamedInput& input : context.inputs) {
    if (input.name == source.shown_name) continue;
    const InputInfo* info = find_input_info(context, input.name);
    if (info == nullptr) continue;
    // Must stay alive until the end of this pass, because `pieces` holds views into it.
    const std::string text = figure_input_value_text(input.value).value_or("");
    std::vector<std::string_view> pieces;
    if (info->type == "text" || info->type == "integer" || info->type == "vector") {
      SplitState state{text};
      while (auto piece = next_split_piece(state, ',', ';', ' ')) pieces.push_back(*piece);
    } else if (info->type == "number") {
      const std::string_view whole = detail::trim_white(text);
      if (!whole.empty()) pieces.push_back(whole);
    } else {
      continue;
    }
    // An input with as many pieces as there are nodes, or more, does not single any out.
    if (pieces.size() >= nodes.size()) continue;
    // One piece that is not a node rules out the whole input, so ordinary text that happens to
    // contain a node's name rings nothing.
    if (!std::all_of(pieces.begin(), pieces.end(), [&](std::string_view p) { return contains(nodes, p); })) continue;
    for (std::string_view piece : pieces)
      if (!contains(ringed, piece)) ringed.emplace_back(piece);
  }
}

std::string joined_by_commas(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) {
    if (!out.empty()) out += ", ";
    out += item;
  }
  return out;
}

void value_text(std::string& svg, double x, double y, const std::string& text) {
  if (!svg::all_finite({x, y})) return;
  svg::emit(svg, "<text class=\"ovp-vt\" x=\"", svg::Fixed{x}, "\" y=\"", svg::Fixed{y}, "\" text-anchor=\"middle\">",
            xml_escape(text), "</text>");
}

}  // namespace

std::optional<DrawnFigure> draw_graph(const PlannerContext& context) {
  auto source = read_edges(context);
  if (!source) return std::nullopt;
  const std::vector<Edge>& edges = source->edges;
  if (edges.empty() || edges.size() > kMaxEdges) return std::nullopt;

  std::vector<std::string> nodes;
  // Edges 3-1 and 1-2 give the nodes 3, 1, 2.
  for (const Edge& e : edges)
    for (const std::string* end : {&e.u, &e.v})
      if (!contains(nodes, *end)) {
        if (nodes.size() == kMaxNodes) return std::nullopt;
        nodes.push_back(*end);
      }
  // Edge ends have all been added to `nodes`, so the search succeeds and the index is in range.
  auto index_of = [&](const std::string& node) {
    return static_cast<std::size_t>(std::find(nodes.begin(), nodes.end(), node) - nodes.begin());
  };

  auto given = given_positions(context, nodes);
  const bool at_coordinates = given.has_value();
  std::vector<std::pair<double, double>> positions;
  if (at_coordinates) {
    positions = std::move(*given);
    // Rewrites the coordinates in place as pixels, the unit that the circle layout also produces.
    fit_positions(positions);
  } else {
    const double count = static_cast<double>(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      // Starts a quarter turn back so that the first node stands at the top. With four nodes, the
      // first is at (300, 56) and the second at (436.25, 165), so they run clockwise on screen.
      const double theta = 2 * std::numbers::pi * static_cast<double>(i) / count - std::numbers::pi / 2;
      positions.emplace_back(300 + 136.25 * std::cos(theta), 165 + 109 * std::sin(theta));
    }
  }

  std::vector<std::string> filled, ringed;
  std::optional<NodeValues> values;
  read_answer_names(context, nodes, filled, values);
  read_input_names(context, *source, nodes, ringed);

  using svg::emit;
  using svg::Fixed;
  DrawnFigure fig;
  std::string& svg = fig.body;
  svg.reserve(edges.size() * 160 + nodes.size() * 260 + 256);
  chart_title(svg, context.answer_line);
  bool weighted = false;
  for (const Edge& e : edges) {
    const auto [x1, y1] = positions[index_of(e.u)];
    const auto [x2, y2] = positions[index_of(e.v)];
    weighted = weighted || e.weight.has_value();
    // An edge is left out if either end has no finite position, which keeps invalid numbers out of
    // the SVG.
    if (!svg::all_finite({x1, y1, x2, y2})) continue;
    emit(svg, "<line class=\"ovp-k\" x1=\"", Fixed{x1}, "\" y1=\"", Fixed{y1}, "\" x2=\"", Fixed{x2}, "\" y2=\"",
         Fixed{y2}, "\"/>");
    // The weight stands at the middle of the edge, moved 4 pixels right and up so that it is not
    // centred on the line.
    if (edges.size() <= kMaxWeightedEdges && e.weight)
      value_text(svg, (x1 + x2) / 2 + 4, (y1 + y2) / 2 - 4, format_shown_digits(*e.weight, 4));
  }
  const double r = nodes.size() <= 16 ? 13 : 9;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto [x, y] = positions[i];
    if (!svg::all_finite({x, y})) continue;
    // The ring is a separate circle 5 pixels outside the disc, so a node named by both the answer
    // and an input shows both marks.
    if (contains(ringed, nodes[i]))
      emit(svg, "<circle class=\"ovp-k\" cx=\"", Fixed{x}, "\" cy=\"", Fixed{y}, "\" r=\"", Fixed{r + 5}, "\"/>");
    // Names are cut to four characters to fit the disc, so "node12" appears as "n...". The
    // captions list full names.
    emit(svg, "<circle class=\"", contains(filled, nodes[i]) ? "ovp-d" : "ovp-d4", "\" cx=\"", Fixed{x}, "\" cy=\"",
         Fixed{y}, "\" r=\"", svg::Shortest{r}, "\"/><text class=\"ovp-bt\" x=\"", Fixed{x}, "\" y=\"",
         Fixed{y + 4.5}, "\" text-anchor=\"middle\">", xml_escape(truncate_label(nodes[i], 4)), "</text>");
    if (values && i < values->texts.size()) value_text(svg, x, y + r + 15, values->texts[i]);
  }

  if (source->from_output) {
    fig.title = "The computed " + source->shown_name + " as a graph";
  } else {
    fig.title = "The network of " + source->shown_name + " (" + std::to_string(nodes.size()) + " nodes, " +
                std::to_string(edges.size()) + " edges)";
  }
  fig.caption = "The " + std::to_string(edges.size()) + " edges as given" +
                (weighted ? " (weights written on them)" : "") + ", drawn " +
                (at_coordinates ? "at the given coordinates" : "with the nodes on a circle") + ".";
  // The notes on filled, ringed and numbered nodes are added only when the picture has something
  // for them to explain.
  if (!filled.empty()) fig.caption += " Filled: nodes named by the answer (" + joined_by_commas(filled) + ").";
  if (!ringed.empty()) fig.caption += " Ringed: nodes named in the inputs (" + joined_by_commas(ringed) + ").";
  if (values) fig.caption += " Under each node: its " + values->symbol + ".";
  return fig;
}

}  // namespace ov
