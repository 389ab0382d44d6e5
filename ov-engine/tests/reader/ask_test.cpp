// `ask` and its answers on a model of formula capabilities: the limits and refusals, the
// documented forms deciding alone, the word path with its negation scan, the decision
// between readings (rivals, clear winners), the answer objects' exact shapes and the
// debug lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ov/ask.hpp"
#include "ov/json.hpp"
#include "support/formula_reader_fixture.hpp"

namespace ov {
namespace {

using test::formula_reader_model;

std::string ask_text(std::string_view question) { return ask_json(formula_reader_model(), question); }

// Keeps the members in their stored order, so comparing with a list checks the order of the keys
// as well as their presence.
std::vector<std::string> keys_of(const JsonValue& obj) {
  std::vector<std::string> out;
  for (const auto& m : obj.as_object().members()) out.push_back(m.first);
  return out;
}

// Gives the member as JSON text, so a string comes back with its quotes. The bare <absent>
// therefore cannot be mistaken for a real string value, and a member holding null gives null
// instead.
std::string member_text(const JsonValue& obj, std::string_view key) {
  const JsonValue* v = obj.find(key);
  return v == nullptr ? "<absent>" : write_json(*v);
}

// Builds a reading by hand so that the decision step can be tested without parsing a question.
// Doubts, unplaced values and names_target keep the defaults of Reading; tests that need them set
// them afterwards.
Reading reading(std::string key, float score, std::vector<NamedInput> inputs = {}, std::vector<std::string> needs = {},
                std::optional<std::string> target = std::nullopt) {
  Reading r;
  r.key = std::move(key);
  r.score = score;
  r.inputs = std::move(inputs);
  r.needs = std::move(needs);
  r.target = std::move(target);
  return r;
}

// A complete kinetic-energy reading and a complete distance-fallen reading.
Reading energy(float score) {
  // Complete because nothing is listed as needed. Tests replace inputs[0], the mass, so the order
  // of the inputs matters.
  return reading("kinetic_energy", score, {{"m", InputValue::text("3 kg")}, {"v", InputValue::text("4 m/s")}}, {}, "E");
}
// Here inputs[1] is the time, which a later test replaces with a negative one.
Reading fall(float score) {
  return reading("free_fall_drop", score, {{"g", InputValue::text("9.81 m/s^2")}, {"t", InputValue::text("2 s")}}, {}, "d");
}

// Sets OV_ASK_DEBUG for one scope, with nullptr meaning that it is unset. The destructor removes
// the variable and does not bring back an earlier value, so later tests start without it.
class ScopedDebug {
 public:
  explicit ScopedDebug(const char* value) {
    if (value != nullptr) {
      // The last argument makes setenv replace a value that is already there.
      setenv("OV_ASK_DEBUG", value, 1);
    } else {
      unsetenv("OV_ASK_DEBUG");
    }
  }
  ~ScopedDebug() { unsetenv("OV_ASK_DEBUG"); }
};

// ---- Limits and refusals ---------------------------------------------------------------

TEST(Ask, LimitsAndEmptyQuestionsAreRefusedWithTheirOwnMessages) {
  // One character over the limit. The whole text is compared here, which also fixes the order of
  // the members and the null capability and target.
  EXPECT_EQ(ask_text(std::string(2001, 'a')),
            R"({"outcome":"INVALID_INPUT","capability":null,"inputs":{},"target":null,)"
            R"("message":"The question is longer than 2000 characters."})");
  std::string words;
  // 400 words of one letter take only 800 characters, so this question passes the length limit and
  // is stopped by the token limit. Cutting the first two characters off later leaves 399 tokens,
  // which are read.
  for (int i = 0; i < 400; ++i) words += "x ";
  EXPECT_EQ(member_text(ask(formula_reader_model(), words), "message"), R"("The question is too long to read.")");
  const std::string no_capability =
      R"("No capability of this model matches these words. Search the capabilities or use one of the documented examples.")";
  struct Case {
    std::string question;
    std::string outcome;
    std::string message;
  };
  std::string two_byte;
  // Each of these letters takes two bytes in UTF-8, so the question has 2000 characters in 4000
  // bytes. A limit that counted bytes would refuse it.
  for (int i = 0; i < 2000; ++i) two_byte += "\u00e9";
  // A question of nothing but white space, the no-break space included, is treated as empty. One
  // made only of filler words is not empty, but it matches no capability and gets the other
  // message.
  const Case cases[] = {
      {"", R"("UNRECOGNIZED_FORMAT")", R"("Type a question, e.g. one of the documented examples.")"},
      {" \t\u00a0 ", R"("UNRECOGNIZED_FORMAT")", R"("Type a question, e.g. one of the documented examples.")"},
      {"What is the of and?", R"("UNRECOGNIZED_FORMAT")", no_capability},
      // 2000 characters are read, whatever their bytes; 399 tokens too.
      {std::string(2000, 'a'), R"("UNRECOGNIZED_FORMAT")", no_capability},
      {two_byte, R"("UNRECOGNIZED_FORMAT")", no_capability},
      {words.substr(2), R"("UNRECOGNIZED_FORMAT")", no_capability},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question.substr(0, 40));
    const JsonValue a = ask(formula_reader_model(), c.question);
    // An unread question has the same five members whether it was empty or merely unknown; no
    // name, kind or request appears, since no capability was chosen.
    EXPECT_EQ(keys_of(a), (std::vector<std::string>{"outcome", "capability", "inputs", "target", "message"}));
    EXPECT_EQ(member_text(a, "outcome"), c.outcome);
    EXPECT_EQ(member_text(a, "message"), c.message);
  }
}

// ---- Documented forms ----------------------------------------------------------------------

TEST(Ask, AMatchingFormIsSolvedWithoutTheWordPath) {
  // Differs from a documented form only in being answered by it: the reading is form, and half of
  // 5 times 2 squared gives 10.0.
  const JsonValue a = ask(formula_reader_model(), "What is the kinetic energy of a 5 kg body at 2 m/s?");
  // The answer of the engine comes last, after the outcome and message that are lifted to the top
  // level.
  EXPECT_EQ(keys_of(a), (std::vector<std::string>{"capability", "name", "kind", "inputs", "target", "request", "reading",
                                                  "outcome", "message", "answer"}));
  EXPECT_EQ(member_text(a, "reading"), R"("form")");
  EXPECT_EQ(member_text(a, "inputs"), R"({"m":"5 kg","v":"2 m/s"})");
  EXPECT_EQ(member_text(a, "request"), R"({"key":"kinetic_energy","inputs":{"m":"5 kg","v":"2 m/s"},"target":"E"})");
  EXPECT_EQ(member_text(a, "outcome"), R"("SOLVED")");
  EXPECT_EQ(member_text(a, "message"), R"("Kinetic energy.")");
  EXPECT_EQ(member_text(*a.find("answer"), "value"), "10.0");
}

TEST(Ask, FormsDecide) {
  // A null message means that the row does not compare it, and alternatives holds either the
  // expected JSON text or the <absent> marker.
  struct Case {
    const char* question;
    const char* outcome;
    const char* message;
    const char* alternatives;
  };
  const Case cases[] = {
      // A documented refusal and the same-shaped form of the same capability agree: the
      // engine refuses the values with its own message.
      {"What is the kinetic energy of a -2 kg body at 3 m/s?", "INVALID_INPUT", nullptr, "<absent>"},
      // Forms of two keys: both offered, in byte order.
      {"Solve the fall of 4 s.", "AMBIGUOUS",
       "This question matches documented questions of different capabilities, or reads its values differently: choose one.",
       R"([{"capability":"final_velocity","name":"Velocity under constant acceleration"},)"
       R"({"capability":"free_fall_drop","name":"Distance fallen"}])"},
      // Same-shaped forms of two capabilities: a documented question written out exactly
      // is its own form's; other values leave the choice to the user.
      {"Time the fall of 3 s.", "SOLVED", "Distance fallen.", "<absent>"},
      {"Time the fall of 6 s.", "SOLVED", "Velocity under constant acceleration.", "<absent>"},
      {"Time the fall of 5 s.", "AMBIGUOUS",
       "This question matches documented questions of different capabilities, or reads its values differently: choose one.",
       R"([{"capability":"final_velocity","name":"Velocity under constant acceleration"},)"
       R"({"capability":"free_fall_drop","name":"Distance fallen"}])"},
      // A form that names no capability answers with its outcome.
      {"Weigh the moon.", "OUT_OF_SCOPE",
       "This documented question is not answered by the package: see the capability's guide for what it computes.",
       "<absent>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const JsonValue a = ask(formula_reader_model(), c.question);
    // The plain expected word goes through write_json so that it carries the same quotes and
    // escapes as the text it is compared with.
    EXPECT_EQ(member_text(a, "outcome"), write_json(JsonValue::string(c.outcome)));
    if (c.message != nullptr) {
      EXPECT_EQ(member_text(a, "message"), write_json(JsonValue::string(c.message)));
    }
    EXPECT_EQ(member_text(a, "alternatives"), c.alternatives);
    // Holds for the ambiguous and out-of-scope rows too: once a form matches, the outcome is
    // settled there and the word path does not take over.
    EXPECT_EQ(member_text(a, "reading"), R"("form")");
  }
  // The refusal appears at both levels: the capability is still named, and the engine's own answer
  // is kept under answer with the same outcome.
  const JsonValue refused = ask(formula_reader_model(), "What is the kinetic energy of a -2 kg body at 3 m/s?");
  EXPECT_EQ(member_text(refused, "capability"), R"("kinetic_energy")");
  EXPECT_EQ(member_text(*refused.find("answer"), "outcome"), R"("INVALID_INPUT")");
}

// ---- The word path ---------------------------------------------------------------------------

TEST(Ask, AFormulaQuestionInWordsIsReadAndSolved) {
  // Worded unlike the documented form, so the reader has to place the values itself: 3 kg goes to
  // m, 4 m/s to v, and half of 3 times 16 gives 24.0.
  const JsonValue a = ask(formula_reader_model(), "What is the kinetic energy of a 3 kg object moving at 4 m/s?");
  EXPECT_EQ(member_text(a, "capability"), R"("kinetic_energy")");
  EXPECT_EQ(member_text(a, "kind"), R"("formula")");
  EXPECT_EQ(member_text(a, "reading"), R"("reader")");
  EXPECT_EQ(member_text(a, "request"), R"({"key":"kinetic_energy","inputs":{"m":"3 kg","v":"4 m/s"},"target":"E"})");
  EXPECT_EQ(member_text(a, "outcome"), R"("SOLVED")");
  EXPECT_EQ(member_text(*a.find("answer"), "value"), "24.0");
}

TEST(Ask, IncompleteAndUnreadQuestions) {
  struct Case {
    const char* question;
    const char* outcome;
    const char* message;
  };
  // The text in parentheses states what blocked the reading. In the 'without', 'dont' and
  // 'clockwise' rows both values are stated, yet a single word stops the solving, because the
  // reader cannot tell how it changes the question. The words are reported as the reader splits
  // them: the apostrophe of Don't is dropped, and counter-clockwise is cut at its hyphen.
  const Case cases[] = {
      {"How far does a stone drop in 2 s on earth?", "NEEDS_INPUT",
       "This looks like Distance fallen, but the question could not be read completely (the situation 'free fall' is "
       "not stated). Check the inputs and solve it from the form."},
      {"What is the final velocity after falling?", "NEEDS_INPUT",
       "This looks like Velocity under constant acceleration, but the question could not be read completely (it "
       "needs: a, t). Check the inputs and solve it from the form."},
      {"What is the kinetic energy of a 3 kg object moving at 4 m/s without friction?", "NEEDS_INPUT",
       "This looks like Kinetic energy, but the question could not be read completely (the word 'without' changes "
       "the meaning in a way this reader does not read). Check the inputs and solve it from the form."},
      {"Don't give the kinetic energy of a 3 kg object moving at 4 m/s.", "NEEDS_INPUT",
       "This looks like Kinetic energy, but the question could not be read completely (the word 'dont' changes "
       "the meaning in a way this reader does not read). Check the inputs and solve it from the form."},
      {"What is the kinetic energy of a 3 kg top spinning counter-clockwise at 4 m/s?", "NEEDS_INPUT",
       "This looks like Kinetic energy, but the question could not be read completely (the word 'clockwise' "
       "changes the meaning in a way this reader does not read). Check the inputs and solve it from the form."},
      {"Does energy of a body grow at 4 m/s?", "OUT_OF_SCOPE",
       "No capability of this model reads this question (the asked quantity is not named). Search the "
       "capabilities, or use a documented example."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const JsonValue a = ask(formula_reader_model(), c.question);
    EXPECT_EQ(member_text(a, "outcome"), write_json(JsonValue::string(c.outcome)));
    EXPECT_EQ(member_text(a, "message"), write_json(JsonValue::string(c.message)));
    // An incomplete question must not carry a computed answer, even where every value was found.
    EXPECT_EQ(a.find("answer"), nullptr);
  }
  const JsonValue none = ask(formula_reader_model(), "Does energy of a body grow at 4 m/s?");
  // Stops the test before the pointer is followed. Even a question that no capability reads comes
  // with suggestions.
  ASSERT_NE(none.find("alternatives"), nullptr);
  EXPECT_FALSE(none.find("alternatives")->as_array().empty());
}

// ---- Decision between readings -------------------------------------------------------------

TEST(AskDecision, RivalsWithinAFifthMakeTheQuestionAmbiguous) {
  const Model& m = formula_reader_model();
  // 6.0 is exactly 1.2 times 5.0, and the boundary itself still counts as a rival.
  const std::vector<Reading> candidates = {energy(6.0f), fall(5.0f)};
  const JsonValue a = decide_by_readings(m, candidates, {}, {});
  // The better reading fills the main members and the rival goes into alternatives. There is no
  // answer member, because the choice is left to the user.
  EXPECT_EQ(keys_of(a), (std::vector<std::string>{"capability", "name", "kind", "inputs", "target", "request", "reading",
                                                  "alternatives", "outcome", "message"}));
  EXPECT_EQ(member_text(a, "outcome"), R"("AMBIGUOUS")");
  EXPECT_EQ(member_text(a, "message"),
            R"("This question can be read by several capabilities (kinetic_energy, free_fall_drop): choose one.")");
  EXPECT_EQ(member_text(a, "alternatives"), R"([{"capability":"free_fall_drop","name":"Distance fallen"}])");

  // Further apart, the better one is answered.
  const std::vector<Reading> apart = {energy(6.1f), fall(5.0f)};
  // 6.1 against 5.0 is a ratio of 1.22, just outside the fifth.
  EXPECT_EQ(member_text(decide_by_readings(m, apart, {}, {}), "outcome"), R"("SOLVED")");
  // Unless both ask for the same quantity and are within a factor 2.
  Reading same_target = energy(3.1f);
  // Key and target stay the same but the mass differs, so these are two ways of reading the
  // values. The ratio 6.1 to 3.1 is about 1.97: far beyond a fifth, but within the factor 2 that
  // applies to a shared target.
  same_target.inputs[0].value = InputValue::text("5 kg");
  const std::vector<Reading> same = {energy(6.1f), same_target};
  // The message lists readings, not distinct capabilities, so the same key appears twice.
  EXPECT_EQ(member_text(decide_by_readings(m, same, {}, {}), "message"),
            R"("This question can be read by several capabilities (kinetic_energy, kinetic_energy): choose one.")");
}

// Rivals are offered only when their capabilities take the values: a reading whose
// capability refuses them (a negative mass, a negative time) is left out, and when every
// one is refused the answer gives each capability's reason.
TEST(AskDecision, RivalsThatRefuseTheValuesAreNotOffered) {
  const Model& m = formula_reader_model();
  // The scores 6.0 and 5.0 are those of the rivals in the test above, so without the refusals each
  // pair would be ambiguous.
  Reading light = energy(6.0f);
  light.inputs[0].value = InputValue::text("-3 kg");
  Reading early = fall(5.0f);
  early.inputs[1].value = InputValue::text("-2 s");
  // With one refused reading the other is solved and no alternatives are given, even when the
  // refused one had the higher score. With both refused no capability is named and both are
  // listed.
  struct Case {
    std::vector<Reading> candidates;
    std::string outcome;
    std::string capability;
    std::string alternatives;
  } cases[] = {
      {{light, fall(5.0f)}, R"("SOLVED")", R"("free_fall_drop")", "<absent>"},
      {{energy(6.0f), early}, R"("SOLVED")", R"("kinetic_energy")", "<absent>"},
      {{light, early}, R"("INVALID_INPUT")", "null",
       R"([{"capability":"kinetic_energy","name":"Kinetic energy"},)"
       R"({"capability":"free_fall_drop","name":"Distance fallen"}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.candidates.front().key + " " + c.candidates.back().key);
    const JsonValue a = decide_by_readings(m, c.candidates, {}, {});
    EXPECT_EQ(member_text(a, "outcome"), c.outcome);
    EXPECT_EQ(member_text(a, "capability"), c.capability);
    EXPECT_EQ(member_text(a, "alternatives"), c.alternatives);
  }
  const JsonValue refused = decide_by_readings(m, std::vector<Reading>{light, early}, {}, {});
  // The shape is that of a question without a capability, with alternatives added at the end; no
  // kind, request or reading is given.
  EXPECT_EQ(keys_of(refused),
            (std::vector<std::string>{"outcome", "capability", "inputs", "target", "message", "alternatives"}));
  // Each reason is the engine's own, preceded by the name of its capability, in the order of the
  // candidates.
  EXPECT_EQ(member_text(refused, "message"),
            R"("None of the capabilities that read this question takes these values (Kinetic energy: mass of the )"
            R"(body (m) must be greater than zero, but it was given as -3 kg. Check this input; Distance fallen: fall )"
            R"(time (t) must be zero or more, but it was given as -2 s. Check this input).")");
}

TEST(AskDecision, AnIncompleteReadingOneAndAHalfTimesBetterIsOffered) {
  const Model& m = formula_reader_model();
  // Incomplete because a and t are needed. Its score of 3.0 against 2.0 is exactly 1.5 times
  // better, which is enough to be offered.
  const Reading incomplete = reading("final_velocity", 3.0f, {}, {"a", "t"}, "vf");
  const std::vector<Reading> at = {incomplete, energy(2.0f)};
  const JsonValue a = decide_by_readings(m, at, {}, {});
  // The needs member stands between outcome and message, because the reading that leads is the
  // incomplete one.
  EXPECT_EQ(keys_of(a), (std::vector<std::string>{"capability", "name", "kind", "inputs", "target", "request", "reading",
                                                  "alternatives", "outcome", "needs", "message"}));
  EXPECT_EQ(member_text(a, "outcome"), R"("AMBIGUOUS")");
  // Full names are used here, whereas the message about rivals lists keys.
  EXPECT_EQ(member_text(a, "message"), R"("This could be Velocity under constant acceleration or Kinetic energy: choose one.")");
  EXPECT_EQ(member_text(a, "alternatives"), R"([{"capability":"kinetic_energy","name":"Kinetic energy"}])");

  Reading below = incomplete;
  // 2.99 against 2.0 is a ratio of 1.495, so the incomplete reading is passed over and the
  // complete one is solved.
  below.score = 2.99f;
  const std::vector<Reading> under = {below, energy(2.0f)};
  const JsonValue b = decide_by_readings(m, under, {}, {});
  EXPECT_EQ(member_text(b, "capability"), R"("kinetic_energy")");
  EXPECT_EQ(member_text(b, "outcome"), R"("SOLVED")");
}

TEST(AskDecision, WithoutACompleteReadingTheBestOneAsksForInput) {
  const Model& m = formula_reader_model();
  std::vector<Reading> candidates;
  // All scores are equal, so the given order decides and final_velocity leads. Its second reading
  // is not offered again beside it, and the list of alternatives stops at four: z is left out.
  // Keys that the model does not know are still listed, with an empty name.
  for (const char* key : {"final_velocity", "final_velocity", "kinetic_energy", "free_fall_drop", "x", "y", "z"})
    candidates.push_back(reading(key, 1.0f, {}, {"q"}));
  const JsonValue a = decide_by_readings(m, candidates, {}, {});
  EXPECT_EQ(member_text(a, "outcome"), R"("NEEDS_INPUT")");
  EXPECT_EQ(member_text(a, "reading"), R"("reader")");
  EXPECT_EQ(member_text(a, "alternatives"),
            R"([{"capability":"kinetic_energy","name":"Kinetic energy"},{"capability":"free_fall_drop","name":"Distance fallen"},)"
            R"({"capability":"x","name":""},{"capability":"y","name":""}])");

  // With no candidates at all the notes become the reason, joined by semicolons, and the scored
  // keys become the suggestions. The first four are taken as they stand, so kinetic_energy appears
  // twice and x is cut off; the alternatives to a leading reading, above, leave out the key that
  // leads.
  const std::vector<std::string> notes = {"a list of values", "the asked quantity is not named"};
  const std::vector<std::string> scored = {"kinetic_energy", "free_fall_drop", "final_velocity", "kinetic_energy", "x"};
  const JsonValue none = decide_by_readings(m, {}, notes, scored);
  EXPECT_EQ(write_json(none),
            R"({"outcome":"OUT_OF_SCOPE","capability":null,"inputs":{},"target":null,"message":"No capability of this )"
            R"(model reads this question (a list of values; the asked quantity is not named). Search the capabilities, or )"
            R"(use a documented example.","alternatives":[{"capability":"kinetic_energy","name":"Kinetic energy"},)"
            R"({"capability":"free_fall_drop","name":"Distance fallen"},{"capability":"final_velocity","name":)"
            R"("Velocity under constant acceleration"},{"capability":"kinetic_energy","name":"Kinetic energy"}]})");
}

// Where some reading's capability computes the quantity the question asks, only such
// readings lead: the best-ranked reading that computes something else is neither named by
// an incomplete question nor offered as the better reading of a complete one.
TEST(AskDecision, OnlyReadingsComputingTheAskedQuantityLead) {
  const Model& m = formula_reader_model();
  Reading velocity = reading("final_velocity", 2.0f, {}, {"a", "t"}, "vf");
  const Reading drop = reading("free_fall_drop", 5.0f, {}, {"t"});
  // Neither reading names the asked quantity yet, so the score alone decides, 5.0 against 2.0.
  EXPECT_EQ(member_text(decide_by_readings(m, std::vector<Reading>{drop, velocity}, {}, {}), "capability"),
            R"("free_fall_drop")");
  // This one flag turns the result round although the scores are unchanged: a reading that names
  // the target goes before a better one that does not.
  velocity.names_target = true;
  const JsonValue named = decide_by_readings(m, std::vector<Reading>{drop, velocity}, {}, {});
  EXPECT_EQ(member_text(named, "capability"), R"("final_velocity")");
  EXPECT_EQ(member_text(named, "outcome"), R"("NEEDS_INPUT")");

  // An incomplete reading 1.5 times better than the complete one offers no choice when it
  // does not compute what the complete one names.
  Reading known = energy(2.0f);
  known.names_target = true;
  // 3.0 against 2.0 would be enough to be offered by the 1.5 rule, but this reading does not name
  // the target, so the complete one is solved without a choice.
  const Reading better = reading("free_fall_drop", 3.0f, {}, {"t"});
  const JsonValue a = decide_by_readings(m, std::vector<Reading>{better, known}, {}, {});
  EXPECT_EQ(member_text(a, "outcome"), R"("SOLVED")");
  EXPECT_EQ(member_text(a, "capability"), R"("kinetic_energy")");
}

// ---- Answers ---------------------------------------------------------------------------------

TEST(AskAnswer, ReasonsOfAnIncompleteReading) {
  // A copy, so that the procedure added below stays out of the model used by the other tests.
  Model m = formula_reader_model();
  Procedure p;
  p.key = "rank";
  p.name = "Rank of a matrix";
  m.procedures.push_back(p);
  // Nothing is needed and nothing is left unplaced, so the doubt set next is the only thing that
  // makes this reading incomplete.
  Reading doubt_only = reading("rank", 0.0f, {}, {}, "r");
  doubt_only.doubts = {"the question does not say which quantity it asks for"};
  const JsonValue a = answer_with_capability(m, doubt_only, "reader", {});
  // The target r is shown at the top level, but the request for this procedure carries null. The
  // needs member is present even when it is empty.
  EXPECT_EQ(write_json(a),
            R"({"capability":"rank","name":"Rank of a matrix","kind":"procedure","inputs":{},"target":"r",)"
            R"("request":{"key":"rank","inputs":{},"target":null},"reading":"reader","outcome":"NEEDS_INPUT","needs":[],)"
            R"("message":"This looks like Rank of a matrix, but the question could not be read completely (the question )"
            R"(does not say which quantity it asks for). Check the inputs and solve it from the form."})");

  // A is given twice, first as 1 and then as 2, to show how a repeated symbol is merged when the
  // inputs are written as an object.
  Reading two = reading("rank", 0.0f, {{"A", InputValue::integer(1)}, {"k", InputValue::floating(0.5)}, {"A", InputValue::integer(2)}},
                        {"b", "c"});
  // Values that found no place block the solving just as missing inputs do. The message gives the
  // missing inputs first and then the number of unplaced values.
  two.unplaced = 2;
  const JsonValue b = answer_with_capability(m, two, "reader", {});
  EXPECT_EQ(member_text(b, "inputs"), R"({"A":2,"k":0.5})");  // first place, last value
  EXPECT_EQ(member_text(b, "message"),
            R"("This looks like Rank of a matrix, but the question could not be read completely (it needs: b, c; 2 )"
            R"(stated value(s) could not be placed). Check the inputs and solve it from the form.")");
}

TEST(AskAnswer, AnUnknownKeyIsAnsweredByTheEngine) {
  // A reading without needs, doubts or unplaced values is passed on to the engine even if its key
  // is unknown. The name and kind stay empty, and the message at the top is the engine's.
  const JsonValue a = answer_with_capability(formula_reader_model(), reading("nothing", 0.0f), "reader", {});
  EXPECT_EQ(member_text(a, "name"), R"("")");
  EXPECT_EQ(member_text(a, "kind"), R"("")");
  // Only the absence of success is required here; the exact outcome is left to the engine.
  EXPECT_NE(member_text(a, "outcome"), R"("SOLVED")");
  ASSERT_NE(a.find("answer"), nullptr);
  EXPECT_EQ(member_text(a, "message"), member_text(*a.find("answer"), "message"));
}

TEST(AskAnswer, Helpers) {
  JsonValue a = decide_by_readings(formula_reader_model(), std::vector<Reading>{energy(1.0f)}, {}, {});
  // Takes the answer member out of the object and hands it over, so a is changed by the call:
  // message becomes its last member, and a second call finds nothing to remove.
  const std::optional<JsonValue> removed = remove_answer_entry(a);
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(member_text(*removed, "outcome"), R"("SOLVED")");
  EXPECT_EQ(keys_of(a).back(), "message");
  EXPECT_FALSE(remove_answer_entry(a).has_value());

  // One input holds JSON and the other holds text, so the copy is checked for both forms of value.
  const std::vector<NamedInput> inputs = {{"A", InputValue::json(JsonValue::array({JsonValue::number("1")}))},
                                          {"t", InputValue::text("2 s")}};
  const std::vector<NamedInput> copy = clone_named_inputs(inputs);
  // The elements are indexed below, so a wrong size has to end the test here.
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_EQ(write_json(copy[0].value.as_json()), "[1]");
  EXPECT_EQ(copy[1].value.as_text(), "2 s");
  EXPECT_EQ(find_capability_name_kind(formula_reader_model(), "free_fall_drop"),
            (std::pair<std::string, std::string_view>{"Distance fallen", "formula"}));
}

// ---- Debug lines --------------------------------------------------------------------------------

TEST(AskDebug, OneLinePerCandidateInAFixedLayout) {
  // The key and one doubt hold characters that need escaping: the quote in b"c and the backslash
  // must come out escaped, while the single quotes stay as they are. The score is rounded to three
  // decimals, and a missing target is printed as None.
  Reading r = reading("matrix_rank", 3.14159f, {}, {"A", "b\"c"});
  r.unplaced = 2;
  r.doubts = {"the word 'not'\\x"};
  EXPECT_EQ(ask_debug_line(r),
            "matrix_rank                              score   3.142 complete false needs [\"A\", \"b\\\"c\"] unread 2 "
            "doubt [\"the word 'not'\\\\x\"] target None\n");
  // The shorter run of spaces before 12.000 shows that the score is aligned to the right, so
  // scores line up from line to line.
  EXPECT_EQ(ask_debug_line(energy(12.0f)),
            "kinetic_energy                           score  12.000 complete true needs [] unread 0 doubt [] target "
            "Some(\"E\")\n");
}

TEST(AskDebug, LinesOnlyForTheWordPathAndOnlyWithExactlyOne) {
  const char* words = "What is the kinetic energy of a 3 kg object moving at 4 m/s?";
  const char* form = "What is the kinetic energy of a 5 kg body at 2 m/s?";
  struct Case {
    const char* value;
    const char* question;
    std::size_t lines;
  };
  // Only the exact value 1 switches the lines on; true and 01 leave them off, as does an unset
  // variable. The form question prints nothing even with 1, because a matching form is answered
  // before any candidates are ranked.
  const Case cases[] = {{"1", words, 1}, {"1", form, 0}, {"true", words, 0}, {"01", words, 0}, {nullptr, words, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value == nullptr ? "unset" : c.value) + " " + c.question);
    ScopedDebug debug(c.value);
    testing::internal::CaptureStderr();
    ask(formula_reader_model(), c.question);
    const std::string err = testing::internal::GetCapturedStderr();
    // Each candidate ends its line with one newline, so counting newlines counts candidates.
    EXPECT_EQ(static_cast<std::size_t>(std::count(err.begin(), err.end(), '\n')), c.lines) << err;
    if (c.lines > 0) {
      EXPECT_TRUE(err.starts_with("kinetic_energy ")) << err;
    }
  }
}

// A complete formula reading sets every procedure reading aside; an incomplete one does not.
TEST(AskDebug, ACompleteFormulaReadingLeavesOnlyFormulaCandidates) {
  // The added procedure shares the words kinetic, energy, object and mass with the formula, so the
  // reader has good reason to consider it for both questions.
  Model m = formula_reader_model();
  Procedure p;
  p.key = "energy_table";
  p.name = "Kinetic energy table of an object";
  p.primary = "table";
  InputSpec mass;
  mass.symbol = "mass";
  mass.type = "number";
  mass.kind = "number";
  mass.meaning = "the mass of the object";
  p.inputs.push_back(mass);
  OutputSpec table;
  table.symbol = "table";
  table.meaning = "the kinetic energy table";
  p.outputs.push_back(table);
  m.procedures.push_back(p);
  struct Case {
    const char* question;
    bool procedure_read;
  };
  // The first question states both values, so the formula reading is complete and the procedure
  // disappears from the lines. The second states none, the formula stays incomplete, and both are
  // listed.
  const Case cases[] = {{"What is the kinetic energy of a 3 kg object moving at 4 m/s?", false},
                        {"What is the kinetic energy of the object?", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    ScopedDebug debug("1");
    testing::internal::CaptureStderr();
    ask(m, c.question);
    const std::string err = testing::internal::GetCapturedStderr();
    // The space after the key is part of the search, so only the whole key followed by its padding
    // matches.
    EXPECT_TRUE(err.find("kinetic_energy ") != std::string::npos) << err;
    EXPECT_EQ(err.find("energy_table ") != std::string::npos, c.procedure_read) << err;
  }
}

}  // namespace
}  // namespace ov
