// The records that the GUI thread and the worker threads hand to each other: the shown
// capability page, the jobs of compute and re-render threads, the message that comes back
// on the results channel, and the figures of a result with their textures.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "orvane/page_names.hpp"
#include "results_channel.hpp"
#include "service_records.hpp"
#include "toolkit.hpp"

namespace orvane {

// One figure of the shown result with its texture (none when the figure has no image).
struct FigureTexture {
  std::shared_ptr<const Texture> texture;
  FigureImage figure;
};

// The page of one capability; owned by the application while it is shown.
struct CapabilityPage {
  std::string key;
  std::string title;
  std::string topic;
  CapabilityPageData data;
  std::vector<FigureTexture> figure_textures;
  std::optional<ComputeResult> result;  // the shown result, without its request text
  const la::ModelRegistration* registration = nullptr;
  bool figures_dark = false;  // the theme the figure images were drawn for
  bool busy = false;
  // Identity of the figure set shown: the generation of the computation that drew it.
  // A re-render names the set it started from, so figures re-drawn from an older answer
  // never replace the figures of a newer one.
  std::uint64_t figures_token = 0;
  // Display data of the header: the capability's entry in this model's index, if any.
  const CapData* cap_data = nullptr;
  // The header and the form's labels in the names of the page's request (`data.names`),
  // made when a question names the page's values; read only while those names rename
  // something.
  std::optional<PageTexts> texts_in_names;
  // The form as a question filled it (each row's value and unit, then the target), and
  // whether the result was computed from other values, typed or reset since: the reading
  // card then no longer presents what it read as what was computed.
  std::optional<std::vector<std::string>> question_form;
  bool computed_edited = false;
};

// The form's values in one list, each row's value and unit, then the target.
std::vector<std::string> form_values(const CapabilityPageData& data);

// What one compute thread receives and owns.
struct ComputeJob {
  ResultsSender sender;
  CapabilityPageData request;
  const la::ModelRegistration* registration = nullptr;
  std::shared_ptr<RepaintSignal> ctx;
  std::uint64_t generation = 0;
  bool dark = false;
  const WorkerServices* services = nullptr;
};

// What one figure re-render thread receives and owns.
struct RedrawJob {
  ResultsSender sender;
  std::vector<FigureImage> figures;
  std::shared_ptr<RepaintSignal> ctx;
  std::uint64_t generation = 0;
  std::uint64_t figures_token = 0;
  bool dark = false;
  const WorkerServices* services = nullptr;
};

// Turns arriving figure images into textures named "fig-{slug}", in the same order; a
// figure without an image (or with pixels that do not match its size) gets no texture.
std::vector<FigureTexture> upload_figure_textures(ToolkitContext& ctx, std::vector<FigureImage> figures);

}  // namespace orvane
