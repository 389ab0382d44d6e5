// A capability's procedure may narrow its shown topic ("vectors / length and
// distance" under "Vectors"); any other topic is refused with its file.
#include <gtest/gtest.h>

#include <string>

#include "la_test_files.hpp"

namespace la {
namespace {

using namespace la::test;

// Each case swaps another topic into a valid capability file and packs it with the unchanged model
// file, so the topic alone decides the outcome.
TEST(PackTopics, ProcedureTopicMustNameItsShownTopic) {
  const PackSource model = model_file();
  const std::string original = fixture().text;
  const std::string listed = "\"topic\": \"Vectors\"";
  // The replacement below needs this text; a failed search would make replace throw.
  ASSERT_NE(original.find(listed), std::string::npos);
  // Only the part before " / " is compared, without case: "vectors / " passes, while
  // "vectors/length" has no such separator and is compared whole.
  struct Case {
    const char* topic;
    bool accepted;
  } cases[] = {
      {"Vectors", true},
      {"vectors / length and distance", true},
      {"VECTORS / products of vectors", true},
      {"vectors / ", true},
      {"vectors/length", false},
      {"vector / length", false},
      {"matrices / vectors", false},
      {"Linear transformations / vectors", false},
      {"", false},
  };
  for (const Case& c : cases) {
    std::string text = original;
    text.replace(text.find(listed), listed.size(), std::string("\"topic\": \"") + c.topic + "\"");
    const PackSource caps[] = {{"pack/vector_norm.json", text}};
    auto packed = pack_documents(model, caps);
    EXPECT_EQ(std::holds_alternative<PackedDocuments>(packed), c.accepted) << c.topic;
    if (!c.accepted && std::holds_alternative<std::string>(packed)) {
      // rfind from position 0 can match only at the start, so this checks the message's prefix.
      EXPECT_EQ(std::get<std::string>(packed).rfind("pack/vector_norm.json: the topic", 0), 0u) << std::get<std::string>(packed);
    }
  }
}

}  // namespace
}  // namespace la
