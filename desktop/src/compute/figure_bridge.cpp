// The figure bridge. Its request is the compute bridge's solve request text, unchanged,
// so the cache key it forms is byte for byte the one the solve stored.
#include "orvane/figure_bridge.hpp"

#include <charconv>
#include <cmath>
#include <variant>

#include "orvane/compute_bridge.hpp"
#include "orvane/page_names.hpp"
#include "ov/json_members.hpp"

namespace orvane {
namespace {

using ov::JsonArray;
using ov::JsonObject;
using ov::JsonValue;

// A budget is a whole number without sign or fraction that fits 64 bits.
std::optional<std::uint64_t> read_budget(const JsonValue* v) {
  // A missing member and one of the wrong kind are treated alike: no budget is passed on.
  if (v == nullptr || !v->is_number()) return std::nullopt;
  std::string_view t = v->number_text();
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  // The test is on the written form, so "1.0" and "1e3" are refused although they are whole
  // numbers, and so is "-5".
  if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint64_t n = 0;
  // A number above 18446744073709551615 does not fit and counts as no budget; it is not cut down
  // to the largest value.
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return n;
}

// A time limit is a finite number of milliseconds above zero.
std::optional<double> read_ms(const JsonValue* v) {
  if (v == nullptr || !v->is_number()) return std::nullopt;
  const std::string& t = v->number_text();
  double x = 0.0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), x);
  // Zero and negative limits are refused, as is a number such as 1e999 that a double cannot hold;
  // "250" gives 250.0.
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(x) || !(x > 0.0)) return std::nullopt;
  return x;
}

void put(JsonObject& obj, std::string key, std::string text) {
  ov::json_object_insert(obj, std::move(key), JsonValue::string(std::move(text)));
}


}  // namespace

// A drawing that cannot be rasterized gives a null pointer instead of an error, and draw_figures
// keeps that figure without its picture.
std::shared_ptr<const RasterImage> rasterize_shared(std::string_view svg, bool dark, float scale) {
  std::optional<RasterImage> image = rasterize_figure(svg, dark, scale);
  if (!image) return nullptr;
  return std::make_shared<const RasterImage>(std::move(*image));
}

// Builds the figures for a solve request and returns them as a JSON array. It has to run on the
// thread that solved the request, after the solve, to find the cached answer. Text that does not
// parse gives "[]", which draw_figures reads as no figures.
std::string figure_list_text(const ov::Model& model, std::string_view request_text, const FigureBuilder& build) {
  auto parsed = ov::parse_json_text(request_text);
  if (!std::holds_alternative<JsonValue>(parsed)) return "[]";
  const JsonValue& request = std::get<JsonValue>(parsed);

  // Inputs past kMaxFigureInputs are dropped here, though the solve reads the same request without
  // passing that limit.
  std::vector<ov::NamedInput> inputs = read_request_inputs(request.find("inputs"), kMaxFigureInputs);
  const JsonValue* key_value = request.find("key");
  const std::string key = key_value != nullptr && key_value->is_string() ? key_value->as_string() : std::string();
  std::optional<std::string> target;
  if (const JsonValue* t = request.find("target"); t != nullptr && t->is_string()) target = t->as_string();

  // The names travel in the request text, so the figures use the very ones the result was shown
  // in. They serve twice: entry_symbols() goes to the builder, and page_in_names rewrites the
  // finished figures.
  const ov::SymbolNames names = ov::SymbolNames::from_json(request.find("names"));
  // The entry stays in the cell for the thread's next computation to replace.
  FigureBuildRequest ask{model,
                         key,
                         inputs,
                         target,
                         read_budget(request.find("budget")),
                         read_ms(request.find("ms")),
                         ov::find_cached_answer(ov::figure_cache_key(request)),
                         names.entry_symbols()};
  PageTexts drawn;
  // Only `figures` is filled, so page_in_names touches just their titles, captions and SVG texts;
  // the slug keeps its value.
  drawn.figures = build(ask);
  std::vector<BuiltFigure> figures = page_in_names(std::move(drawn), names).figures;

  JsonArray list;
  list.reserve(figures.size());
  for (BuiltFigure& f : figures) {
    JsonObject obj;
    put(obj, "slug", std::move(f.slug));
    put(obj, "title", std::move(f.title));
    put(obj, "svg", std::move(f.svg));
    put(obj, "caption", std::move(f.caption));
    list.push_back(JsonValue::object(std::move(obj)));
  }
  return ov::write_json(JsonValue::array(std::move(list)));
}

// Runs on the worker thread right after compute_result. The figures pass through their JSON text
// and are parsed back; a list that is not an array gives no images.
std::vector<FigureImage> draw_figures(const ov::Model& (*accessor)(), std::string_view request_text, bool dark,
                                      float scale, const FigureBuilder& build, const FigureRasterizer& rasterize) {
  const ov::Model& model = accessor();
  std::string list_text = figure_list_text(model, request_text, build);
  auto parsed = ov::parse_json_text(list_text);
  std::vector<FigureImage> images;
  if (!std::holds_alternative<JsonValue>(parsed) || !std::get<JsonValue>(parsed).is_array()) return images;
  const JsonArray& list = std::get<JsonValue>(parsed).as_array();
  images.reserve(list.size());
  for (const JsonValue& item : list) {
    FigureImage image;
    image.slug = ov::json_string_or(item, "slug");
    image.title = ov::json_string_or(item, "title");
    image.svg = ov::json_string_or(item, "svg");
    image.caption = ov::json_string_or(item, "caption");
    // Without an SVG or a rasterizer the picture stays null, but the figure is still returned with
    // its title and caption. The SVG is kept so that rerender_figures can rasterize it again for
    // another theme.
    if (!image.svg.empty() && rasterize) image.image = rasterize(image.svg, dark, scale);
    images.push_back(std::move(image));
  }
  return images;
}

}  // namespace orvane
