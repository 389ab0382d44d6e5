// Catalog search: a search text turned into capabilities as the window holds and shows
// them, ranked by the question reader, titled and placed in topics by the catalog, in a
// fixed order, and remembered for the last (query, limit) so that a panel redrawn many
// times a second does not search again.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "service_records.hpp"

namespace orvane {

// One capability found by words.
struct CatalogHit {
  std::string key;
  std::string title;       // as the catalog shows it
  std::string topic;       // the catalog topic that lists it; empty when nobody names one
  std::string model_name;  // display name of its model
  std::string_view model_id;  // static text, shared by every copy
  float score = 0.0f;      // 0 when the reader gave none
};

struct IndexModel;

// The catalog's entry for a model; null when the catalog does not list it.
const IndexModel* catalog_model(std::string_view model_id);

// A hit for `key` of model `model_id` (which must be static text): title and topic from
// the first catalog entry listing the key; otherwise `name` (or the key when `name` is
// empty) and `topic`.
CatalogHit make_catalog_hit(std::string_view model_id, std::string_view key, std::string_view name,
                            std::string_view topic, float score);

// The capabilities matching `query`, best first, at most `limit`. Leading white space of
// the query is dropped, trailing white space kept (it ends the last word, which is
// otherwise read as a prefix); a blank query finds nothing and searches nothing.
std::vector<CatalogHit> search_catalog(const WorkerServices& services, std::string_view query, std::size_t limit);
// The same hits as the cache holds them, shared rather than copied: for the panel that
// asks again every frame. Never null.
std::shared_ptr<const std::vector<CatalogHit>> search_catalog_shared(const WorkerServices& services,
                                                                     std::string_view query, std::size_t limit);

// Hits of a search answer (a JSON list of {"key", "name", "topic", "score"}) in catalog
// order, cut to `limit`: score descending, then model id, then key.
std::vector<CatalogHit> catalog_hits_from_search(std::string_view search_text, std::size_t limit);

// Empties the search cache (for tests that swap the reader).
void clear_search_cache();

}  // namespace orvane
