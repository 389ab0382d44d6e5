/*
 * Builds the page of one capability and makes it the shown page, and chooses between a page's own
 * wording and the wording in its question's names. A page is gathered from the page data, the
 * model's index and the catalog, then handed to show_capability_page and, if asked, start_compute.
 * The display functions use the question's wording only while data.names is non-empty and
 * texts_in_names is set.
 */
#include "capability_page.hpp"

#include <utility>

#include "catalog_search.hpp"
#include "la/registration.hpp"
#include "orvane/index_documents.hpp"
#include "orvane/page_data.hpp"

namespace orvane {

namespace {

std::string spaced_key(std::string_view key) {
  std::string out(key);
  for (char& c : out)
    if (c == '_') c = ' ';
  return out;
}

// The first topic of this model's catalog entry that lists the key; "" for none.
std::string topic_of(std::string_view key) {
  const IndexModel* model = catalog_model(kModelId);
  if (!model) return "";
  for (const IndexTopic& topic : model->topics)
    for (const CapTriple& cap : topic.caps)
      if (cap.key == key) return topic.name;
  return "";
}

}  // namespace

std::optional<CapabilityPage> build_capability_page(std::string_view key, bool dark) {
  std::optional<CapabilityPageData> data = build_capability_page_data(key);
  if (!data) return std::nullopt;
  CapabilityPage page;
  page.key = std::string(key);
  if (const ModelIndex* index = model_index(kModelId)) {
    // The page keeps a pointer into the index's map, so that entry must outlive the page.
    if (auto it = index->caps.find(page.key); it != index->caps.end()) page.cap_data = &it->second;
  }
  page.title = page.cap_data ? page.cap_data->name : spaced_key(key);
  page.topic = topic_of(key);
  page.data = std::move(*data);
  page.registration = &la::linear_algebra_registration();
  page.figures_dark = dark;
  return page;
}

const CapData* shown_cap_data(const CapabilityPage& page) {
  const bool named = !page.data.names.empty() && page.texts_in_names && page.texts_in_names->header;
  return named ? &*page.texts_in_names->header : page.cap_data;
}

const std::string& shown_title(const CapabilityPage& page) {
  const CapData* cap = shown_cap_data(page);
  // A pointer other than the page's own cap_data means the header was renamed; otherwise the title
  // chosen at opening stays.
  return cap != nullptr && cap != page.cap_data ? cap->name : page.title;
}

const std::string& shown_reading_message(const CapabilityPage& page, const std::string& message) {
  const bool named = !page.data.names.empty() && page.texts_in_names && page.texts_in_names->reading;
  // This can return `message` itself, so the caller must keep it alive while the result is in use.
  return named ? *page.texts_in_names->reading : message;
}

std::span<const FormLabel> named_labels(const CapabilityPage& page) {
  if (page.data.names.empty() || !page.texts_in_names) return {};
  return page.texts_in_names->labels;
}

void open_capability(DesktopApp& app, ToolkitContext& ctx, std::string_view model_id, std::string_view key,
                     bool reset) {
  if (model_id != kModelId) return;
  std::optional<CapabilityPage> page = build_capability_page(key, app.dark);
  if (!page) return;
  show_capability_page(app, std::move(*page));
  app.reveal_in_tree = ModelRef{std::string(model_id), std::string(key)};
  app.question_capability.reset();
  // The page must already be shown here, because start_compute works on app.page.
  if (reset) start_compute(app, ctx);
}

}  // namespace orvane
