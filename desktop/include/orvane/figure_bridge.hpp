// The figure bridge: draws the figures of one solved computation and hands them to the
// desktop as images. It runs on the thread that just ran compute_result, reads the same
// request text, reuses the answer the compute bridge left in the thread's answer cache
// (so the user's own point is never solved twice), has the figures built, puts their
// texts in the request's names, passes them through a JSON list as the engine writes
// them, and rasterizes each SVG document.
//
// The figure builder is passed in (and the rasterizer may be): the bridge is the same
// whether the engine's figure planner or a test stands behind them.
// Implemented in src/compute/.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/rasterizer.hpp"
#include "ov/answer.hpp"
#include "ov/json.hpp"
#include "ov/model.hpp"
#include "ov/symbol_names.hpp"

namespace orvane {

// A drawn figure as the figure builder returns it.
struct BuiltFigure {
  std::string slug;  // "{key}-live-{n}", n from 1 to 4
  std::string title;
  std::string svg;  // the whole SVG document
  std::string caption;
};

// What the figure builder is asked: the request's key, its first 64 inputs, its target,
// the optional sample budget and time limit, the cached answer of this request with the
// steps its solve used, when the thread has one. Without a cached answer the builder
// solves the request once itself. The figures it returns speak of the symbols by the
// capability's names; the bridge puts them in the request's "names", which also say what
// the entries of an output are called where the page names them one by one (`entries`).
struct FigureBuildRequest {
  const ov::Model& model;
  std::string_view key;
  std::span<const ov::NamedInput> inputs;
  const std::optional<std::string>& target;
  std::optional<std::uint64_t> budget;
  std::optional<double> ms;
  std::optional<ov::CachedAnswer> cached;
  std::span<const ov::EntrySymbols> entries;
};

// Plans and draws at most four figures; never fails.
using FigureBuilder = std::function<std::vector<BuiltFigure>(FigureBuildRequest&)>;

// Rasterizes one SVG document for a theme and a scale; nothing when it cannot be drawn.
using FigureRasterizer =
    std::function<std::shared_ptr<const RasterImage>(std::string_view svg, bool dark, float scale)>;

// The figure rasterizer with the built-in figure fonts (rasterize_figure).
std::shared_ptr<const RasterImage> rasterize_shared(std::string_view svg, bool dark, float scale);

// A figure as the desktop holds it; the image is shared between threads.
struct FigureImage {
  std::string slug;
  std::string title;
  std::string caption;
  std::string svg;
  std::shared_ptr<const RasterImage> image;  // none when rasterizing failed
};

// At most this many inputs of a figure request are read.
inline constexpr std::size_t kMaxFigureInputs = 64;

// The engine's JSON figure step: the request text in, the figure list text out, a
// compact JSON array of {"slug", "title", "svg", "caption"}; "[]" for a request that is
// not JSON. Only reads the thread's answer cache.
std::string figure_list_text(const ov::Model& model, std::string_view request_text, const FigureBuilder& build);

// The figures of a request as images, in the order they were built; never fails.
std::vector<FigureImage> draw_figures(const ov::Model& (*accessor)(), std::string_view request_text, bool dark,
                                      float scale, const FigureBuilder& build,
                                      const FigureRasterizer& rasterize = rasterize_shared);

}  // namespace orvane
