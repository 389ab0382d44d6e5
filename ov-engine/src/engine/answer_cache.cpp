// The compute bridge keeps the last solved answer of its thread, so that figure
// building for the same request does not solve the user's own point again.
#include "ov/answer.hpp"

namespace ov {
namespace {

struct CacheCell {
  std::string key;
  std::optional<CachedAnswer> entry;
};

CacheCell& cell() {
  thread_local CacheCell c;
  return c;
}

}  // namespace

// The compact JSON text of [key, inputs, target], written without copying the members.
std::string figure_cache_key(const JsonValue& request) {
  std::string text = "[";
  for (std::string_view member : {"key", "inputs", "target"}) {
    if (text.size() > 1) text += ',';
    const JsonValue* m = request.find(member);
    text += m != nullptr ? write_json(*m) : std::string("null");
  }
  text += ']';
  return text;
}

void store_cached_answer(std::string key, std::optional<CachedAnswer> entry) {
  CacheCell& c = cell();
  c.key = entry ? std::move(key) : std::string();
  c.entry = std::move(entry);
}

std::optional<CachedAnswer> find_cached_answer(std::string_view key) {
  const CacheCell& c = cell();
  if (!c.entry || c.key != key) return std::nullopt;
  return c.entry;
}

}  // namespace ov
