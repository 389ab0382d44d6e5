// A capability's procedure may narrow its shown topic ("vectors / length and
// distance" under "Vectors"); any other topic is refused with its file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "pack_documents.hpp"

namespace la {
namespace {

// Splices one topic after another into a capability's JSON text, packs it with the model document,
// and expects either packed documents or an error string that opens with the capability's path.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

TEST(PackTopics, ProcedureTopicMustNameItsShownTopic) {
  const PackSource model{"model.json", read_text(OV_TEST_DATA_DIR "/../../data/model.json")};
  const std::string fixture = read_text(OV_TEST_DATA_DIR "/pack/vector_norm.json");
  const std::string listed = "\"topic\": \"Vectors\"";
  // An unreadable fixture comes back as an empty string; stopping here keeps the replace below
  // from throwing on npos.
  ASSERT_NE(fixture.find(listed), std::string::npos);
  // Letter case is ignored, but the separator needs its spaces: "vectors / " passes with nothing
  // after it, "vectors/length" does not.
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
    std::string text = fixture;
    text.replace(text.find(listed), listed.size(), std::string("\"topic\": \"") + c.topic + "\"");
    const PackSource caps[] = {{"pack/vector_norm.json", text}};
    auto packed = pack_documents(model, caps);
    EXPECT_EQ(std::holds_alternative<PackedDocuments>(packed), c.accepted) << c.topic;
    if (!c.accepted && std::holds_alternative<std::string>(packed)) {
      // rfind from position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(std::get<std::string>(packed).rfind("pack/vector_norm.json: the topic", 0), 0u) << std::get<std::string>(packed);
    }
  }
}

}  // namespace
}  // namespace la
