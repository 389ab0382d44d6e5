// The process-wide cache of reader indexes: at most 64, first in first out, keyed by the
// model's address and its fingerprint. Hashing and building run outside the lock, so a
// thread that builds never blocks a look-up; two threads that miss together both build.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ov/reader_index.hpp"

namespace ov {
namespace {

void put_separated(SipHasher& out, std::string_view text) {
  out.add(text);
  out.add(std::string_view("\xFF", 1));
}

void put_u64(SipHasher& out, std::uint64_t n) {
  char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  out.add(std::string_view(bytes, 8));
}

struct CacheEntry {
  const Model* model;
  std::uint64_t fingerprint;
  std::shared_ptr<const ReaderIndex> index;
};

struct ReaderIndexCache {
  std::mutex lock;
  std::vector<CacheEntry> entries;  // oldest first
};

// Never destroyed: a thread may still search while the process ends.
ReaderIndexCache& cache() {
  static ReaderIndexCache* instance = new ReaderIndexCache();
  return *instance;
}

std::atomic<std::size_t> g_builds{0};

}  // namespace

std::uint64_t model_fingerprint(const Model& model) {
  // SipHash-1-3 of the texts one after the other, each closed by 0xFF, and of the counts as
  // 8 bytes, little end first.
  SipHasher stream(1, 3, 0, 0);
  put_separated(stream, model.id);
  put_separated(stream, model.version);
  put_u64(stream, model.forms.size());
  for (const Relation& r : model.relations) put_separated(stream, r.key);
  for (const Procedure& p : model.procedures) {
    put_separated(stream, p.key);
    put_separated(stream, p.name);
    put_u64(stream, p.templates.size());
    put_u64(stream, p.inputs.size());
  }
  return stream.finish();
}

std::shared_ptr<const ReaderIndex> get_reader_index(const Model& model) {
  const std::uint64_t fingerprint = model_fingerprint(model);
  ReaderIndexCache& c = cache();
  {
    std::lock_guard guard(c.lock);
    for (const CacheEntry& e : c.entries)
      if (e.model == &model && e.fingerprint == fingerprint) return e.index;
  }
  auto built = std::make_shared<const ReaderIndex>(build_reader_index(model));
  g_builds.fetch_add(1, std::memory_order_relaxed);
  std::shared_ptr<const ReaderIndex> evicted;  // released after the lock
  {
    std::lock_guard guard(c.lock);
    if (c.entries.size() >= kReaderIndexCacheSize) {
      evicted = std::move(c.entries.front().index);
      c.entries.erase(c.entries.begin());
    }
    c.entries.push_back(CacheEntry{&model, fingerprint, built});
  }
  return built;
}

std::size_t reader_index_builds() { return g_builds.load(std::memory_order_relaxed); }

}  // namespace ov
