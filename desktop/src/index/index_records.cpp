// The strict readers of the catalog and the index document. Every record follows the
// same rules: keys compare exactly; a key the record does not know is skipped with its
// value; a key it knows given twice is an error; a wrong JSON type is an error; null
// means none for an optional field; a missing key takes its default or, for a
// required field, is an error. One error anywhere fails the whole document.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "index/json_cursor.hpp"
#include "orvane/index_documents.hpp"

namespace orvane {
namespace {

using detail::JsonCursor;
using detail::ReadFailure;

// The keys of one record, in field order (the order of its positional form too).
class RecordKeys {
 public:
  constexpr RecordKeys(std::string_view record, std::span<const std::string_view> keys)
      : record_(record), keys_(keys) {}
  std::string_view record() const { return record_; }
  std::size_t size() const { return keys_.size(); }
  std::string_view operator[](std::size_t i) const { return keys_[i]; }
  std::size_t find(std::string_view key) const {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] == key) return i;
    }
    return keys_.size();
  }

 private:
  std::string_view record_;
  std::span<const std::string_view> keys_;
};

// Reads one record, given as an object or, positionally, as a list of its field values
// in field order (trailing fields may be left out). Calls read_field(i) for each field
// present and returns the set of fields seen, one bit per field.
template <class ReadField>
std::uint32_t read_record(JsonCursor& c, const RecordKeys& keys, ReadField&& read_field) {
  std::uint32_t seen = 0;
  if (c.peek() == '[') {
    c.begin_array(keys.record());
    bool first = true;
    std::size_t i = 0;
    while (c.next_element(first)) {
      if (i == keys.size()) c.fail("too many values for " + std::string(keys.record()));
      read_field(i);
      seen |= 1u << i;
      ++i;
    }
    return seen;
  }
  c.begin_object(keys.record());
  bool first = true;
  std::string key;
  while (c.next_member(first, key)) {
    std::size_t i = keys.find(key);
    if (i == keys.size()) {
      c.skip_value();
      continue;
    }
    if (seen & (1u << i)) c.fail("duplicate field \"" + key + "\" in " + std::string(keys.record()));
    seen |= 1u << i;
    read_field(i);
  }
  return seen;
}

void require(JsonCursor& c, std::uint32_t seen, const RecordKeys& keys, std::initializer_list<std::size_t> required) {
  for (std::size_t i : required) {
    if (!(seen & (1u << i))) c.fail("missing field \"" + std::string(keys[i]) + "\" in " + std::string(keys.record()));
  }
}

// A text field; null leaves the default when the field is optional.
void read_text(JsonCursor& c, std::string& out, bool optional) {
  if (optional && c.next_is_null()) {
    c.read_null();
    return;
  }
  out = c.read_string("a text");
}

std::optional<std::string> read_optional_text(JsonCursor& c) {
  if (c.next_is_null()) {
    c.read_null();
    return std::nullopt;
  }
  return c.read_string("a text or null");
}

template <class ReadItem>
void read_list(JsonCursor& c, std::string_view what, ReadItem&& read_item) {
  c.begin_array(what);
  bool first = true;
  while (c.next_element(first)) read_item();
}

// A map: a later entry with the same key replaces the earlier one.
template <class Map, class ReadValue>
void read_map(JsonCursor& c, std::string_view what, Map& out, ReadValue&& read_value) {
  c.begin_object(what);
  bool first = true;
  std::string key;
  while (c.next_member(first, key)) out.insert_or_assign(key, read_value());
}

// A list of exactly `n` texts.
template <std::size_t N>
std::array<std::string, N> read_text_tuple(JsonCursor& c, std::string_view what) {
  std::array<std::string, N> out;
  std::size_t i = 0;
  read_list(c, what, [&] {
    if (i == N) c.fail(std::string(what) + " has more than " + std::to_string(N) + " elements");
    out[i++] = c.read_string("a text in " + std::string(what));
  });
  if (i != N) c.fail(std::string(what) + " has fewer than " + std::to_string(N) + " elements");
  return out;
}

CapTriple read_triple(JsonCursor& c) {
  auto t = read_text_tuple<3>(c, "a capability triple");
  return CapTriple{std::move(t[0]), std::move(t[1]), std::move(t[2])};
}

IndexTopic read_topic(JsonCursor& c) {
  static constexpr std::string_view kKeys[] = {"name", "caps"};
  static constexpr RecordKeys keys("struct IndexTopic", kKeys);
  IndexTopic topic;
  std::uint32_t seen = read_record(c, keys, [&](std::size_t i) {
    if (i == 0) read_text(c, topic.name, false);
    else read_list(c, "a list of capability triples", [&] { topic.caps.push_back(read_triple(c)); });
  });
  require(c, seen, keys, {0, 1});
  return topic;
}

IndexModel read_index_model(JsonCursor& c) {
  static constexpr std::string_view kKeys[] = {"id", "display", "field", "summary", "version", "topics"};
  static constexpr RecordKeys keys("struct IndexModel", kKeys);
  IndexModel m;
  std::uint32_t seen = read_record(c, keys, [&](std::size_t i) {
    switch (i) {
      case 0: read_text(c, m.id, false); break;
      case 1: read_text(c, m.display, false); break;
      case 2: read_text(c, m.field, false); break;
      case 3: read_text(c, m.summary, false); break;
      case 4: read_text(c, m.version, false); break;
      default: read_list(c, "a list of struct IndexTopic", [&] { m.topics.push_back(read_topic(c)); });
    }
  });
  require(c, seen, keys, {0, 1, 2, 3, 4, 5});
  return m;
}

// An equation run: [text, style], the style an unsigned whole number up to 255 written
// without fraction or exponent.
EqRun read_eq_run(JsonCursor& c) {
  EqRun run;
  std::size_t i = 0;
  read_list(c, "an equation run", [&] {
    if (i == 0) {
      run.text = c.read_string("the text of an equation run");
    } else if (i == 1) {
      std::string t = c.read_number("the style of an equation run");
      if (t.empty() || t.size() > 3 || t.find_first_not_of("0123456789") != std::string::npos || std::stoi(t) > 255) {
        c.fail("the style of an equation run must be a whole number from 0 to 255, not " + t);
      }
      run.style = static_cast<std::uint8_t>(std::stoi(t));
    } else {
      c.fail("an equation run has more than 2 elements");
    }
    ++i;
  });
  if (i != 2) c.fail("an equation run has fewer than 2 elements");
  return run;
}

Output read_output(JsonCursor& c) {
  static constexpr std::string_view kKeys[] = {"symbol", "meaning", "unit"};
  static constexpr RecordKeys keys("struct Output", kKeys);
  Output out;
  read_record(c, keys, [&](std::size_t i) {
    read_text(c, i == 0 ? out.symbol : i == 1 ? out.meaning : out.unit, true);
  });
  return out;
}

CapData read_cap_data(JsonCursor& c) {
  static constexpr std::string_view kKeys[] = {"name", "kind", "purpose", "eq", "conditions", "outputs",
                                                  "question", "math", "cond_math", "example", "target"};
  static constexpr RecordKeys keys("struct CapData", kKeys);
  CapData cap;
  std::uint32_t seen = read_record(c, keys, [&](std::size_t i) {
    switch (i) {
      case 0: read_text(c, cap.name, false); break;
      case 1: read_text(c, cap.kind, true); break;
      case 2: read_text(c, cap.purpose, true); break;
      case 3: read_list(c, "a list of equation runs", [&] { cap.eq.push_back(read_eq_run(c)); }); break;
      case 4: read_list(c, "a list of conditions", [&] { cap.conditions.push_back(c.capture_value()); }); break;
      case 5: read_list(c, "a list of struct Output", [&] { cap.outputs.push_back(read_output(c)); }); break;
      case 6: read_text(c, cap.question, true); break;
      case 7:
        if (c.next_is_null()) c.read_null();
        else cap.math = c.capture_value();
        break;
      case 8:
        read_list(c, "a list of condition formulas", [&] {
          if (c.next_is_null()) {
            c.read_null();
            cap.cond_math.emplace_back();
          } else {
            cap.cond_math.emplace_back(c.capture_value());
          }
        });
        break;
      case 9:
        read_map(c, "a map of example values", cap.example, [&] {
          auto t = read_text_tuple<2>(c, "an example value");
          return ExampleValue{std::move(t[0]), std::move(t[1])};
        });
        break;
      default: cap.target = read_optional_text(c);
    }
  });
  require(c, seen, keys, {0});
  return cap;
}

Explain read_explain(JsonCursor& c) {
  static constexpr std::string_view kKeys[] = {"short", "standard"};
  static constexpr RecordKeys keys("struct Explain", kKeys);
  Explain e;
  read_record(c, keys, [&](std::size_t i) { (i == 0 ? e.short_template : e.standard) = read_optional_text(c); });
  return e;
}

ModelIndex read_index(JsonCursor& c) {
  static constexpr std::string_view kKeys[] = {"id", "dist", "display", "version", "caps", "explain"};
  static constexpr RecordKeys keys("struct ModelIndex", kKeys);
  ModelIndex index;
  std::uint32_t seen = read_record(c, keys, [&](std::size_t i) {
    switch (i) {
      case 0: read_text(c, index.id, false); break;
      case 1: read_text(c, index.dist, true); break;
      case 2: read_text(c, index.display, false); break;
      case 3: read_text(c, index.version, true); break;
      case 4: read_map(c, "a map of struct CapData", index.caps, [&] { return read_cap_data(c); }); break;
      default: read_map(c, "a map of struct Explain", index.explain, [&] { return read_explain(c); });
    }
  });
  require(c, seen, keys, {0, 2, 4});
  return index;
}

}  // namespace

std::variant<std::vector<IndexModel>, std::string> read_catalog(std::string_view text) {
  try {
    JsonCursor c(text);
    std::vector<IndexModel> models;
    read_list(c, "a list of struct IndexModel", [&] { models.push_back(read_index_model(c)); });
    c.finish();
    return models;
  } catch (const ReadFailure& failure) {
    return failure.description;
  }
}

std::variant<ModelIndex, std::string> read_model_index(std::string_view text) {
  try {
    JsonCursor c(text);
    ModelIndex index = read_index(c);
    c.finish();
    return index;
  } catch (const ReadFailure& failure) {
    return failure.description;
  }
}

}  // namespace orvane
