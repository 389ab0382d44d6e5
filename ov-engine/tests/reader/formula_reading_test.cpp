// The formula reader: what a question says for every formula (wordings, situations,
// stated quantities, the asked label), then one reading per formula capability with its
// target, bound values, implied values, needs and doubts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ov/ask.hpp"
#include "ov/reader.hpp"
#include "ov/reader_index.hpp"
#include "support/formula_reader_fixture.hpp"

namespace ov {
namespace {

using test::formula_model_with;
using test::formula_reader_model;

// Both this helper and read_all pass the question through tokenize_question, so the facts and the
// readings checked below rest on the same tokens.
FormulaQuestionFacts facts_of(const Model& model, std::string_view question) {
  return read_formula_question_facts(tokenize_question(question), model);
}

// Every capability of the index, in index order, each with the score 1.
FormulaCandidates read_all(const Model& model, std::string_view question) {
  // The index is built anew from the model passed in, so a test that changes its own copy of the
  // model, such as the one that clears the kinds, gets an index that fits it.
  const ReaderIndex index = build_reader_index(model);
  std::vector<ScoredCapability> scored;
  // Every capability is offered with an equal score, so when a test finds a reading absent, it was
  // read_formula_candidates that gave none, not a ranking step that left the capability out.
  for (std::size_t i = 0; i < index.capabilities.size(); ++i) scored.push_back({i, 1.0f});
  return read_formula_candidates(model, index, tokenize_question(question), scored);
}

// A copy, so that the candidates may be a temporary.
std::optional<Reading> reading_of(const FormulaCandidates& c, std::string_view key) {
  // The first reading with the key is taken. An empty result is how the tests below see that a
  // formula gave no reading at all, as opposed to a reading with needs or doubts.
  for (const Reading& r : c.readings)
    if (r.key == key) return r;
  return std::nullopt;
}

// The order of the reading's inputs is kept and the values are compared as text, so a comparison
// with Pairs fails on a changed order or spelling as well as on a wrong value.
std::vector<std::pair<std::string, std::string>> inputs_of(const Reading& r) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const NamedInput& in : r.inputs) out.emplace_back(in.name, in.value.as_text());
  return out;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;
using Strings = std::vector<std::string>;

// ---- Question facts ----------------------------------------------------------------------

TEST(FormulaFacts, TermsOfNoShapeGiveNoNoteNorTagButQuantitiesAreRead) {
  // The last case has the keys but values of other shapes: a number for "unsupported" and an
  // object for "context", where the tests below give a list of phrases and a list of phrase and
  // tag pairs. Such terms must be passed over without stopping the reading of "3 kg".
  for (const char* terms : {"null", "[1, 2]", "{}", R"({"unsupported": 3, "context": {"a": 1}, "kind_tags": []})"}) {
    SCOPED_TRACE(terms);
    const FormulaQuestionFacts f = facts_of(formula_model_with(terms), "What is the energy per unit mass of 3 kg on earth?");
    EXPECT_TRUE(f.notes.empty());
    EXPECT_TRUE(f.context_tags.empty());
    // The size is asserted, not just expected, because the next line indexes the first element.
    ASSERT_EQ(f.quantities.size(), 1u);
    EXPECT_EQ(f.quantities[0].text, "3 kg");
  }
}

TEST(FormulaFacts, UnreadWordingsAddOneNoteEach) {
  struct Case {
    const char* terms;
    const char* question;
    Strings notes;
  };
  // The cases fix the edges of the matching. "refine" has exactly six letters and matches
  // "refined", while "down" with four does not match "downward". The words of a phrase must stand
  // together and in order: "Going up and down" holds both words of "going down" and gets no note,
  // nor does "per mass unit" for "per unit mass". The last case writes one phrase twice in one
  // list and once in another, and gets three notes, so repeats are not merged.
  const Case cases[] = {
      {R"({"unsupported": ["per unit mass"]})", "What is the energy per unit mass of 3 kg?",
       {"the wording 'per unit mass' is not read by this reader"}},
      {R"({"unsupported": ["per unit mass"]})", "What is the energy per mass unit of 3 kg?", {}},
      // A single word of six bytes or more also matches the words it begins.
      {R"({"sign": ["negative"]})", "What is the force on a negatively charged drop?",
       {"the wording 'negative' is not read by this reader"}},
      {R"({"sign": ["down"]})", "How far does it move downward?", {}},
      {R"({"sign": ["going down"]})", "Going up and down, how far?", {}},
      {R"({"sign": ["going down"]})", "How far is it going down?", {"the wording 'going down' is not read by this reader"}},
      {R"({"refine": ["refine"]})", "Give the refined speed.", {"the wording 'refine' is not read by this reader"}},
      // Phrase words are lower-cased; the note quotes the phrase as written.
      {R"({"unsupported": ["Per Unit Mass"]})", "energy per unit mass", {"the wording 'Per Unit Mass' is not read by this reader"}},
      {R"({"sign": ["negative", "negative"], "refine": ["negative"]})", "a negative charge",
       {"the wording 'negative' is not read by this reader", "the wording 'negative' is not read by this reader",
        "the wording 'negative' is not read by this reader"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    EXPECT_EQ(facts_of(formula_model_with(c.terms), c.question).notes, c.notes);
  }
}

TEST(FormulaFacts, StatedQuantitiesSkipExponentsAndNoteLists) {
  // Of the numbers here only 2 and 4.5 are quantities. The 3 after "^" is an exponent, the 2 in
  // "m/s^2" belongs to the unit, and those in brackets are part of lists.
  const FormulaQuestionFacts f = facts_of(formula_reader_model(), "What is 2^3 kg moving at 4.5 m/s^2 over [1, 2] and [3]?");
  ASSERT_EQ(f.quantities.size(), 2u);
  EXPECT_EQ(f.quantities[0].text, "2");
  // The exponent stands between 2 and "kg", so the unit is not taken for the 2, which stays a pure
  // number with no dimensions.
  EXPECT_EQ(f.quantities[0].dimensions, DimensionVector{});
  EXPECT_EQ(f.quantities[1].text, "4.5 m/s^2");
  EXPECT_EQ(f.quantities[1].dimensions, formula_reader_model().kinds.at("acceleration").dims);
  // One note for each list, not for each value: [1, 2] gives one, and so does [3] with its single
  // value.
  EXPECT_EQ(f.notes, (Strings{"a list of values", "a list of values"}));
  // The words around a number are its context; the unit's tokens are not read again.
  ASSERT_FALSE(f.quantities[1].context.empty());
  EXPECT_EQ(f.quantities[1].context.front().word, "moving");
}

TEST(FormulaFacts, ContextPhrasesAndStatedKindsSetTags) {
  const Model& model = formula_reader_model();
  // Tags come from two sources here: the phrases "free fall" and "on earth" set theirs by wording,
  // and "3 kg" sets "heavy" by the kind of the quantity.
  const FormulaQuestionFacts a = facts_of(model, "How far does a 3 kg stone drop in free fall on earth?");
  EXPECT_TRUE(a.context_tags.contains("free_fall"));
  EXPECT_TRUE(a.context_tags.contains("earth"));
  EXPECT_TRUE(a.context_tags.contains("heavy"));  // a mass is stated
  EXPECT_FALSE(a.context_tags.contains("counted"));  // a dimensionless kind never sets its tag
  // The same 3 without its unit is no mass, so "heavy" is gone. It does not set "counted" either,
  // or else any plain number in a question would set that tag.
  const FormulaQuestionFacts b = facts_of(model, "How far does a stone of 3 drop?");
  EXPECT_FALSE(b.context_tags.contains("heavy"));
  EXPECT_FALSE(b.context_tags.contains("counted"));
}

TEST(FormulaFacts, EachActiveDefaultedRoleTagAddsItsNote) {
  // Only a role tag that the wording sets counts. "at first" and "at last" set "start" and "end",
  // which gives two notes; no phrase sets "middle", and the 4 is not a string, so neither adds
  // one.
  const Model model = formula_model_with(
      R"({"context": [{"phrase": "at first", "tag": "start"}, {"phrase": "at last", "tag": "end"}],
          "role_default_tags": ["start", "end", "middle", 4]})");
  EXPECT_EQ(facts_of(model, "What is the velocity at first and at last?").notes,
            (Strings{"the wording sets which state a stated quantity belongs to",
                     "the wording sets which state a stated quantity belongs to"}));
}

TEST(FormulaFacts, AskedWordsStartWithHowAndTheLongestLabelWins) {
  const Model& model = formula_reader_model();
  const FormulaQuestionFacts far = facts_of(model, "How far does a stone fall in 2 s?");
  ASSERT_FALSE(far.asked_words.empty());
  EXPECT_EQ(far.asked_words.front(), "how");
  // "how" opens the asked words and is part of the label "how far", but it is kept out of the
  // content words.
  EXPECT_FALSE(far.asked_content.contains("how"));
  ASSERT_TRUE(far.label.has_value());
  EXPECT_EQ(far.label->kind, "length");
  EXPECT_EQ(far.label->words, (Strings{"how", "far"}));

  const FormulaQuestionFacts final_v = facts_of(model, "What is the final velocity after 2 s?");
  ASSERT_TRUE(final_v.label.has_value());
  EXPECT_EQ(final_v.label->role, "final");  // "final velocity" is longer than "velocity"
  EXPECT_TRUE(final_v.unlabelled_words.empty());

  // Two longest labels that name different quantities: none.
  const FormulaQuestionFacts both = facts_of(model, "What is the top speed final velocity?");
  EXPECT_FALSE(both.label.has_value());

  const FormulaQuestionFacts extra = facts_of(model, "What is the final kinetic energy of a 3 kg body?");
  ASSERT_TRUE(extra.label.has_value());
  // The label covers "kinetic energy" and leaves "final" over. A leftover like this becomes a
  // doubt of the reading, as AskedWordsTheTargetDoesNotCover checks.
  EXPECT_EQ(extra.unlabelled_words, (Strings{"final"}));
}

// ---- Readings ------------------------------------------------------------------------------

TEST(FormulaReadings, KineticEnergyBindsEachNumberByItsDimensions) {
  const FormulaCandidates c = read_all(formula_reader_model(), "What is the kinetic energy of a 3 kg object moving at 4 m/s?");
  ASSERT_EQ(c.readings.size(), 1u);
  const Reading& r = c.readings[0];
  EXPECT_EQ(r.key, "kinetic_energy");
  EXPECT_EQ(r.target, "E");
  // The question names neither m nor v: 3 kg goes to m because it is a mass, and 4 m/s to v
  // because it is a speed.
  EXPECT_EQ(inputs_of(r), (Pairs{{"m", "3 kg"}, {"v", "4 m/s"}}));
  EXPECT_TRUE(r.needs.empty());
  EXPECT_TRUE(r.doubts.empty());
  EXPECT_TRUE(c.notes.empty());
}

TEST(FormulaReadings, WithoutALabelNothingIsReadAndTheNoteSaysSo) {
  const FormulaCandidates c = read_all(formula_reader_model(), "What happens to a 3 kg object moving at 4 m/s?");
  EXPECT_TRUE(c.readings.empty());
  ASSERT_FALSE(c.notes.empty());
  // Only the last note is checked, so other notes may stand before it.
  EXPECT_EQ(c.notes.back(), "the asked quantity is not named");
}

TEST(FormulaReadings, RolesAndDescriptionsChooseTheTarget) {
  const Model& model = formula_reader_model();
  // "final velocity" names vf by its role.
  const FormulaCandidates fin = read_all(model, "What is the final velocity after 2 s at 3 m/s^2?");
  std::optional<Reading> r = reading_of(fin, "final_velocity");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->target, "vf");
  // The inputs follow the formula's order, not the question's: the question states 2 s before 3
  // m/s^2, yet a comes before t.
  EXPECT_EQ(inputs_of(*r), (Pairs{{"a", "3 m/s^2"}, {"t", "2 s"}}));
  EXPECT_TRUE(r->needs.empty());  // vi has a default

  // A plain "velocity" matches vi and vf; "initial" in the asked words picks vi.
  const FormulaCandidates init = read_all(model, "What is the velocity initial?");
  r = reading_of(init, "final_velocity");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->target, "vi");
  // With vi as the target, vf becomes a given, and as the question states no number, it is needed
  // along with a and t.
  EXPECT_EQ(r->needs, (Strings{"vf", "a", "t"}));
  // Neither described: the asked quantity stays ambiguous for that formula.
  EXPECT_FALSE(reading_of(read_all(model, "What is the velocity?"), "final_velocity").has_value());
}

TEST(FormulaReadings, RequiredAndExcludedSituations) {
  const Model& model = formula_reader_model();
  const FormulaCandidates fall = read_all(model, "How far does a stone drop in 2 s on earth?");
  std::optional<Reading> r = reading_of(fall, "free_fall_drop");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->target, "d");
  // A required situation that is not stated only adds a doubt, and the reading stands. An excluded
  // one, as at the end of this test, removes the reading altogether.
  EXPECT_EQ(r->doubts, (Strings{"the situation 'free fall' is not stated"}));
  // The implied value fills g.
  EXPECT_EQ(inputs_of(*r), (Pairs{{"g", "9.81 m/s^2"}, {"t", "2 s"}}));

  const FormulaCandidates stated = read_all(model, "How far does a stone drop in free fall in 2 s on earth?");
  r = reading_of(stated, "free_fall_drop");
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->doubts.empty());

  EXPECT_FALSE(reading_of(read_all(model, "What is the kinetic energy of 3 kg near light speed?"), "kinetic_energy").has_value());
}

TEST(FormulaReadings, NumbersThatCannotBePlacedGiveNoReading) {
  const Model& model = formula_reader_model();
  // One number without a place is enough to drop the whole formula. The reading is not kept with
  // that number left out, since the answer would then pass over something the question states.
  const char* questions[] = {
      "What is the kinetic energy of a 3 kg object moving for 4 s?",  // no given of time
      "What is the kinetic energy of a 3 object moving at 4 m/s?",    // a plain number
      "What is the kinetic energy of a 3 kg and 5 kg object?",        // two masses for one given
  };
  for (const char* q : questions) {
    SCOPED_TRACE(q);
    EXPECT_FALSE(reading_of(read_all(model, q), "kinetic_energy").has_value());
  }
  // Two speeds for vi and vf whose words do not tell them apart.
  EXPECT_FALSE(reading_of(read_all(model, "What is the acceleration with 3 m/s and 5 m/s in 2 s?"), "final_velocity").has_value());
}

TEST(FormulaReadings, NeedsAndDefaults) {
  const Model& model = formula_reader_model();
  std::optional<Reading> r = reading_of(read_all(model, "What is the final velocity?"), "final_velocity");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->needs, (Strings{"a", "t"}));  // vi has a default
  // Its default does not stand when the wording says which state is meant.
  r = reading_of(read_all(model, "What is the final velocity at the start?"), "final_velocity");
  ASSERT_TRUE(r.has_value());
  // "at the start" takes away the default of vi, so vi joins the needs, where the question before
  // it needed only a and t.
  EXPECT_EQ(r->needs, (Strings{"vi", "a", "t"}));
  EXPECT_EQ(r->doubts, (Strings{"the wording sets which state a stated quantity belongs to"}));
}

TEST(FormulaReadings, WithoutKindsNoStatedNumberBinds) {
  // The kinds are cleared in a copy, so the model the other tests read keeps its own.
  Model model = formula_reader_model();
  model.kinds.clear();
  // With no kinds a stated number cannot be matched to a given, so a question with numbers yields
  // no reading, while the same question without them still yields one whose givens are all needs.
  EXPECT_TRUE(read_all(model, "What is the kinetic energy of a 3 kg object moving at 4 m/s?").readings.empty());
  std::optional<Reading> r = reading_of(read_all(model, "What is the kinetic energy of the object?"), "kinetic_energy");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->needs, (Strings{"m", "v"}));
}

TEST(FormulaReadings, ImpliedValuesAreWrittenAsFloats) {
  const Model& model = formula_reader_model();
  struct Case {
    const char* question;
    const char* g;
  };
  // The implied value depends on the place named. A whole number keeps its decimal point, as in
  // "2.0", and a value that is not a number is still bound and written as "nan", not left out.
  const Case cases[] = {{"How far does a stone drop in free fall in 2 s on earth?", "9.81 m/s^2"},
                        {"How far does a stone drop in free fall in 2 s on the moon?", "2.0 m/s^2"},
                        {"How far does a stone drop in free fall in 2 s somewhere odd?", "nan m/s^2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    std::optional<Reading> r = reading_of(read_all(model, c.question), "free_fall_drop");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(inputs_of(*r), (Pairs{{"g", c.g}, {"t", "2 s"}}));
  }
  // A stated acceleration is not replaced by an implied one.
  std::optional<Reading> r = reading_of(read_all(model, "How far does a stone drop in free fall in 2 s at 3 m/s^2 on earth?"),
                                "free_fall_drop");
  ASSERT_TRUE(r.has_value());
  // "on earth" is still said here and would give 9.81 m/s^2, but g is already filled by the 3
  // m/s^2 the question states.
  EXPECT_EQ(inputs_of(*r), (Pairs{{"g", "3 m/s^2"}, {"t", "2 s"}}));
}

TEST(FormulaReadings, AskedWordsTheTargetDoesNotCover) {
  const Model& model = formula_reader_model();
  struct Case {
    const char* question;
    Strings doubts;
  };
  // The doubt quotes the word in the reduced form the reader compares, so "series" appears as
  // "sery". A list noun such as "point" is excused, and the words of the label itself raise
  // nothing.
  const Case cases[] = {
      {"What is the final kinetic energy of a 3 kg object moving at 4 m/s?",
       {"the asked 'final' is not part of kinetic energy of the body"}},
      {"What is the kinetic energy point of a 3 kg object moving at 4 m/s?", {}},  // a list noun
      {"What is the kinetic energy series of a 3 kg object moving at 4 m/s?",
       {"the asked 'sery' is not part of kinetic energy of the body"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    std::optional<Reading> r = reading_of(read_all(model, c.question), "kinetic_energy");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->doubts, c.doubts);
  }
}

TEST(FormulaReadings, NotesComeAfterSituationsAndBeforeTheAskedWord) {
  const Model model = formula_model_with(R"({"unsupported": ["per unit mass"]})");
  // The question is built to raise all three sorts of doubt at once: it never says "free fall", it
  // uses the unread wording "per unit mass", and "final" lies outside the label "how far".
  std::optional<Reading> r = reading_of(read_all(model, "How far final does a stone drop per unit mass in 2 s?"), "free_fall_drop");
  ASSERT_TRUE(r.has_value());
  // The whole list is compared, so this fixes the order of the doubts and not only that they are
  // there.
  EXPECT_EQ(r->doubts, (Strings{"the situation 'free fall' is not stated", "the wording 'per unit mass' is not read by this reader",
                                "the asked 'final' is not part of distance fallen"}));
}

}  // namespace
}  // namespace ov
