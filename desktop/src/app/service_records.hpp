// The table of service calls that the worker threads make, over the records the desktop
// services hand to the window (a displayable result, the figures of a result, the page
// data of one capability). The window never looks inside a computation: it moves these
// records between threads, keeps them on the page and draws them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvane/compute_bridge.hpp"
#include "orvane/figure_bridge.hpp"
#include "orvane/page_data.hpp"
#include "orvane/rasterizer.hpp"

namespace orvane {

using ModelAccessor = const ov::Model& (*)();

// The calls a worker thread makes into the desktop services. Held by reference in every
// job: the table is a static of the program (or of a test) and outlives every thread.
struct WorkerServices {
  ComputeResult (*compute_result)(const la::ModelRegistration& registration,
                                  const CapabilityPageData& request) = nullptr;
  std::vector<FigureImage> (*draw_figures)(ModelAccessor model, std::string_view request_text, bool dark,
                                           float scale) = nullptr;
  std::optional<RasterImage> (*rasterize_figure)(std::string_view svg, bool dark, float scale) = nullptr;
  // Builds the question reader's index of the model; the warm-up thread calls it once.
  void (*prepare_reader)() = nullptr;
  // The question reader, over the built model (the caller builds it first): one question
  // read into its answer object, and the capabilities ranked for a search text as a JSON
  // list of hits. Called on the GUI thread (and by the self-test); a missing entry reads
  // nothing and finds nothing.
  ov::JsonValue (*ask)(const ov::Model& model, std::string_view question) = nullptr;
  std::string (*search_capabilities)(const ov::Model& model, std::string_view query, std::size_t limit) = nullptr;
};

}  // namespace orvane
