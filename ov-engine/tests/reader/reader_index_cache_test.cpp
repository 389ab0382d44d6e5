// The process-wide reader index cache: hits, rebuilds when the fingerprint changes,
// first-in-first-out eviction, concurrent misses; and the hand-written SipHash.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ov/reader_index.hpp"
#include "support/index_fixture.hpp"

namespace ov {
namespace {

// A fixture model whose id no other test uses, so that no earlier entry can answer.
Model fresh_model(const std::string& id) {
  Model m = test::index_fixture_model();
  m.id = id;
  return m;
}

TEST(SipHash, ReferenceVectors) {
  // Key 00 01 ... 0f; messages 00 01 ... of the given lengths.
  const std::uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
  std::string message;
  for (int i = 0; i < 15; ++i) message.push_back(static_cast<char>(i));
  EXPECT_EQ(siphash(2, 4, k0, k1, ""), 0x726fdb47dd0e0e31ULL);
  EXPECT_EQ(siphash(2, 4, k0, k1, std::string_view(message).substr(0, 8)), 0x93f5f5799a932462ULL);
  EXPECT_EQ(siphash(2, 4, k0, k1, message), 0xa129ca6149be45e5ULL);
  EXPECT_EQ(siphash13(k0, k1, ""), 0xabac0158050fc4dcULL);
}

TEST(SipHash, PiecesHashAsTheirJoinedText) {
  // Pieces that end inside a block, fill one exactly, span several, or are empty; and
  // pieces longer than the 64 bytes hashed at a time, or that end right at or past them.
  std::string long_text;
  for (int i = 0; i < 150; ++i) long_text.push_back(static_cast<char>('!' + i % 90));
  const std::string_view text(long_text);
  const std::vector<std::vector<std::string_view>> splits = {
      {text},
      {text.substr(0, 63), text.substr(63, 2), text.substr(65)},
      {text.substr(0, 64), text.substr(64, 64), "tail"},
      {"abc", text.substr(0, 130), "de"},
      {"", "abc", "", "defgh", "ijklmnopqrstu", "v"},
      {"abcdefgh", "ijklmnop"},
      {"a", "b", "c", "d", "e", "f", "g", "h", "i"},
      {"abcdefghijklmnopqrstuvwxyz0123456789", ""},
      {"ab", "\xFF", "cdefg", "\xFF", "hijklmnopq"},
  };
  for (const auto& pieces : splits) {
    std::string joined;
    SipHasher h(1, 3, 7, 11);
    for (std::string_view piece : pieces) {
      joined += piece;
      h.add(piece);
    }
    EXPECT_EQ(h.finish(), siphash(1, 3, 7, 11, joined)) << joined;
  }
}

TEST(ReaderIndexCache, FingerprintFollowsKeysNamesAndCounts) {
  const Model base = fresh_model("fp");
  const std::uint64_t f = model_fingerprint(base);
  const std::function<void(Model&)> changes[] = {
      [](Model& m) { m.version = "2"; },
      [](Model& m) { m.forms.pop_back(); },
      [](Model& m) { m.relations[0].key = "ohm"; },
      [](Model& m) { m.procedures[1].key = "unit"; },
      [](Model& m) { m.procedures[1].name = "Unit"; },
      [](Model& m) { m.procedures[0].templates.push_back("x"); },
      [](Model& m) { m.procedures[0].inputs.pop_back(); },
      [](Model& m) { std::swap(m.procedures[0], m.procedures[1]); },
      // The separator keeps the pieces apart: "fp" + "1" is not "fp1" + "".
      [](Model& m) { m.id = "fp1"; m.version = ""; },
  };
  for (std::size_t k = 0; k < std::size(changes); ++k) {
    Model m = base;
    changes[k](m);
    EXPECT_NE(model_fingerprint(m), f) << "change " << k;
  }
  Model same = base;
  same.procedures[0].method = "Another method.";
  same.procedures[0].inputs[0].meaning = "other meaning";
  same.forms[0] = test::reader_json(R"({"q": "Other text."})");
  same.distribution = "other";
  EXPECT_EQ(model_fingerprint(same), f);
}

TEST(ReaderIndexCache, UnchangedModelIsBuiltOnce) {
  const Model m = fresh_model("once");
  const std::size_t before = reader_index_builds();
  const auto first = get_reader_index(m);
  const auto second = get_reader_index(m);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(reader_index_builds(), before + 1);
  EXPECT_EQ(first->capabilities.size(), 5u);
}

TEST(ReaderIndexCache, ChangedFingerprintRebuildsChangedMethodDoesNot) {
  Model m = fresh_model("change");
  const auto first = get_reader_index(m);
  m.procedures[0].method = "Cramer's rule.";
  EXPECT_EQ(get_reader_index(m).get(), first.get());
  m.procedures[0].name = "Solve it";
  const auto rebuilt = get_reader_index(m);
  EXPECT_NE(rebuilt.get(), first.get());
  EXPECT_EQ(rebuilt->capabilities[1].name, "Solve it");
  EXPECT_EQ(first->capabilities[1].name, "Solve a linear system");  // the old holder's copy is intact
}

TEST(ReaderIndexCache, SixtyFifthModelEvictsTheFirst) {
  std::vector<std::unique_ptr<Model>> models;
  for (int k = 0; k < 65; ++k) {
    models.push_back(std::make_unique<Model>());
    models.back()->id = "evict_" + std::to_string(k);
  }
  const auto held = get_reader_index(*models[0]);
  for (int k = 1; k < 64; ++k) {
    get_reader_index(*models[k]);
    if (k == 10) {
      EXPECT_EQ(get_reader_index(*models[0]).get(), held.get());  // a hit does not refresh it
    }
  }
  // 64 entries may now include older tests' ones, so the first is evicted at the latest
  // by the 65th model.
  get_reader_index(*models[64]);
  const std::size_t before = reader_index_builds();
  const auto again = get_reader_index(*models[0]);
  EXPECT_EQ(reader_index_builds(), before + 1);
  EXPECT_NE(again.get(), held.get());
  EXPECT_TRUE(held->capabilities.empty());  // still readable by its holder
  // The newest entries stay.
  const std::size_t after = reader_index_builds();
  get_reader_index(*models[64]);
  EXPECT_EQ(reader_index_builds(), after);
}

TEST(ReaderIndexCache, ConcurrentCallersShareOrBuildWithoutRaces) {
  const Model m = fresh_model("threads");
  const std::size_t before = reader_index_builds();
  constexpr int kThreads = 6;
  std::atomic<int> ready{0};
  std::vector<std::shared_ptr<const ReaderIndex>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      got[t] = get_reader_index(m);
      // Searching reads the shared index from every thread at once.
      EXPECT_NE(search_capabilities(m, "matrix", 3), "[]");
    });
  for (std::thread& th : threads) th.join();
  const std::size_t builds = reader_index_builds() - before;
  EXPECT_GE(builds, 1u);
  EXPECT_LE(builds, static_cast<std::size_t>(kThreads));
  for (const auto& index : got) {
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->vocabulary, got[0]->vocabulary);
  }
  // Later look-ups find the oldest of the entries, always the same one.
  const auto later = get_reader_index(m);
  EXPECT_EQ(get_reader_index(m).get(), later.get());
  EXPECT_EQ(reader_index_builds() - before, builds);
  bool is_one_of_them = false;
  for (const auto& index : got) is_one_of_them |= index.get() == later.get();
  EXPECT_TRUE(is_one_of_them);
}

}  // namespace
}  // namespace ov
