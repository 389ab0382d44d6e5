/*
 * Turns a search text into a ranked list of capabilities and remembers the last answer. A query is
 * trimmed and looked up in a single cache entry shared by all threads; on a miss the reader's JSON
 * answer is parsed, each usable element becomes a hit with its title and topic from the catalog,
 * and the sorted, cut list is stored. Callers share that list through a pointer to const, or take
 * a copy from search_catalog.
 */
#include "catalog_search.hpp"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include "desktop_app.hpp"
#include "la/registration.hpp"
#include "orvane/index_documents.hpp"
#include "ov/json.hpp"
#include "ov/json_members.hpp"
#include "ov/reader.hpp"
#include "ov/unicode.hpp"

namespace orvane {

const IndexModel* catalog_model(std::string_view model_id) {
  for (const IndexModel& m : model_list())
    if (m.id == model_id) return &m;
  return nullptr;
}

CatalogHit make_catalog_hit(std::string_view model_id, std::string_view key, std::string_view name,
                            std::string_view topic, float score) {
  CatalogHit hit;
  hit.key = std::string(key);
  hit.model_id = model_id;
  hit.score = score;
  const IndexModel* entry = catalog_model(model_id);
  bool listed = false;
  if (entry) {
    for (const IndexTopic& t : entry->topics) {
      for (const CapTriple& cap : t.caps) {
        if (cap.key == key) {
          hit.title = cap.title;
          hit.topic = t.name;
          listed = true;
          break;
        }
      }
      // The inner break leaves only the topic's list; this one ends the search, so a key listed
      // under two topics keeps the first.
      if (listed) break;
    }
  }
  if (!listed) {
    hit.title = std::string(name.empty() ? key : name);
    hit.topic = std::string(topic);
  }
  hit.model_name = entry ? entry->display : std::string(model_id);
  return hit;
}

namespace {

using SharedHits = std::shared_ptr<const std::vector<CatalogHit>>;

// The limit is part of the match, since a list cut to 5 hits cannot answer a request for 10.
struct CatalogCacheEntry {
  std::string query;
  std::size_t limit = 0;
  SharedHits hits;
};

// The lock guards only the lookup and the store; the search itself runs unlocked, so two
// threads that miss together both search and the later store wins.
struct SearchCache {
  std::mutex lock;
  std::optional<CatalogCacheEntry> entry;
};

SearchCache& search_cache() {
  static SearchCache cache;
  return cache;
}

// A hit comes first for a greater score, then for a smaller model id, then key.
bool in_catalog_order(const CatalogHit& a, const CatalogHit& b) {
  if (a.score > b.score) return true;
  if (a.score < b.score) return false;
  if (a.model_id != b.model_id) return a.model_id < b.model_id;
  return a.key < b.key;
}

}  // namespace

std::vector<CatalogHit> catalog_hits_from_search(std::string_view search_text, std::size_t limit) {
  std::vector<CatalogHit> hits;
  auto parsed = ov::parse_json_text(search_text);
  const ov::JsonValue* list = std::get_if<ov::JsonValue>(&parsed);
  if (!list || !list->is_array()) return hits;
  hits.reserve(list->as_array().size());
  for (const ov::JsonValue& element : list->as_array()) {
    // An element that is no object or has no string key is dropped; one without a usable score
    // stays, with score 0.
    if (!element.is_object()) continue;
    const std::string* key = ov::json_string_member(element, "key");
    if (!key) continue;
    float score = 0.0f;
    if (const ov::JsonValue* s = element.find("score"); s && s->is_number()) {
      if (std::optional<double> d = ov::finite_json_number(*s)) score = static_cast<float>(*d);
    }
    const std::string* name = ov::json_string_member(element, "name");
    const std::string* topic = ov::json_string_member(element, "topic");
    hits.push_back(make_catalog_hit(kModelId, *key, name ? std::string_view(*name) : std::string_view(),
                                    topic ? std::string_view(*topic) : std::string_view(), score));
  }
  // Sorting comes before the cut so that the best hits survive: scores 0.2, 0.9, 0.5 with limit 2
  // leave 0.9 and 0.5.
  std::stable_sort(hits.begin(), hits.end(), in_catalog_order);
  if (hits.size() > limit) hits.resize(limit);
  return hits;
}

SharedHits search_catalog_shared(const WorkerServices& services, std::string_view query, std::size_t limit) {
  static const SharedHits kNoHits = std::make_shared<const std::vector<CatalogHit>>();
  // "  rank" and "rank" share a cache entry, while "rank " is a different query because its
  // trailing space is kept.
  const std::string_view q = ov::trim_white_start(query);
  if (ov::trim_white(q).empty()) return kNoHits;
  SearchCache& cache = search_cache();
  {
    std::lock_guard<std::mutex> guard(cache.lock);
    // The caller gets its own share of the list, which stays valid when another thread replaces
    // the entry.
    if (cache.entry && cache.entry->limit == limit && cache.entry->query == q) return cache.entry->hits;
  }
  std::vector<CatalogHit> found;
  if (services.search_capabilities) {
    // The reader reads the built model; it never builds it.
    const ov::Model& model = la::linear_algebra_model();
    found = catalog_hits_from_search(services.search_capabilities(model, q, limit), limit);
  }
  auto hits = std::make_shared<const std::vector<CatalogHit>>(std::move(found));
  {
    std::lock_guard<std::mutex> guard(cache.lock);
    // An empty answer is stored too, also when no reader is set, so repeating the query does not
    // search again.
    cache.entry = CatalogCacheEntry{std::string(q), limit, hits};
  }
  return hits;
}

std::vector<CatalogHit> search_catalog(const WorkerServices& services, std::string_view query, std::size_t limit) {
  return *search_catalog_shared(services, query, limit);
}

void clear_search_cache() {
  SearchCache& cache = search_cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  cache.entry.reset();
}

}  // namespace orvane
