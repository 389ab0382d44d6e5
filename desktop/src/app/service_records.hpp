// The records that the desktop services hand to the window (a displayable result, the
// figures of a result, the page data of one capability) and the table of service calls
// that the worker threads make. The window never looks inside a computation: it moves
// these records between threads, keeps them on the page and draws them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace la {
struct ModelRegistration;
}
namespace ov {
struct Model;
}

namespace orvane {

// A rasterized figure: width × height × 4 bytes, rows top to bottom, straight RGBA.
struct RasterImage {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// One figure as the desktop holds it; the pixels are shared read-only between threads,
// so a figure list crosses to the GUI thread, or is cloned for a re-render, without a copy.
struct FigureImage {
  std::string slug;
  std::string title;
  std::string caption;
  std::string svg;
  std::shared_ptr<const RasterImage> image;  // none when rasterizing failed
};

// One output of a solved result as shown.
struct AnswerLine {
  std::string symbol;
  std::string meaning;
  std::string value_text;
  std::string full_text;
  std::string unit;
};

// The displayable result of one computation and the request text that produced it.
struct ComputeResult {
  std::string outcome;
  std::string message;
  std::vector<AnswerLine> lines;
  std::string method;
  std::vector<std::string> assumptions;
  std::optional<std::string> explanation;
  double elapsed_ms = 0.0;
  bool solved = false;
  std::string request_text;
};

// One row of a capability's input form.
struct FormInput {
  std::string symbol;
  std::string meaning;
  std::string kind_unit;
  std::string type;
  std::vector<std::string> choices;
  std::string value;
  std::string unit;
  std::string example_value;
  std::string example_unit;
  bool required = true;
};

// The page data of one capability; also the request a page sends to be computed.
struct CapabilityPageData {
  std::string key;
  std::vector<FormInput> inputs;
  std::optional<std::string> target;
  std::optional<std::string> example_target;
  std::string_view model;
  bool target_choice = false;
};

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
};

}  // namespace orvane
