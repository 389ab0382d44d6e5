/*
 * Exercises the path from a capability key to a native result: a table row picks the body, the
 * row's input names set the argument order, and the row's builder turns the body's value into a
 * solved outcome with a residual, a user error or "not handled". Small bodies and checks, combined
 * in a fixture table, each provoke one of these endings. The same table is then plugged into a
 * small model and run through the engine, and the last tests compare the real dispatch table with
 * the built-in model. The fixture runs share the OV_DEBUG environment variable and the captured
 * stderr, so they must not overlap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "la/builtin_data.hpp"
#include "la/dispatch.hpp"
#include "la/registration.hpp"
#include "la/result_builder.hpp"
#include "la/result_comparison.hpp"
#include "la_test_values.hpp"
#include "ov/compare.hpp"
#include "ov/engine.hpp"
#include "ov/ops.hpp"

namespace la {
namespace {

using namespace la::test;
using ov::NativeOutcome;

// ---- Test-only procedures ----------------------------------------------------------

ScriptResult refusing_body(ScriptValue) {
  // A value error is the kind meant for the user: its text must come out unchanged as the
  // outcome's message.
  return ov::ScriptError::value("the matrix is singular (its determinant is 0), so it has no inverse");
}
// Unsupported and type errors count as internal. They end as "not handled", and their text shows
// up in the debug output alone.
ScriptResult exhausted_body(ScriptValue) { return ov::ScriptError::unsupported("work limit"); }
ScriptResult typed_body(ScriptValue) { return ov::ScriptError::type("an integer is required"); }
// A list where a Dict is expected: the outcome is "not handled", with no debug line.
ScriptResult list_body(ScriptValue a) { return L({a}); }
// Echoes its inputs, in the order it received them.
ScriptResult echo_body(ScriptValue a, ScriptValue b, ScriptValue c) {
  // Repeating the first argument under "first" gives input_check something to compare with the A
  // that the builder passes it.
  return ov::value_new_dict({{S("order"), L({a, b, c})}, {S("first"), a}});
}
ScriptResult overflow_body(ScriptValue) {
  // The product would be 1e400, past the largest double of about 1.8e308, so it becomes infinity
  // at run time.
  return ov::value_new_dict({{S("x"), L({D(1.0), D(1e200 * 1e200)})}});
}
ScriptResult nan_body(ScriptValue) { return ov::value_new_dict({{S("x"), L({D(1.0), D(kNaN)})}}); }
// Its result Dict with notes beside the output, and notes of other forms.
ScriptResult noted_body(ScriptValue a) {
  // The notes stand before the output on purpose: once they are taken out, "first" must be the
  // output at position 0.
  return ov::value_new_dict({{S("notes"), L({S("one"), S("two")})}, {S("first"), a}});
}
// Two malformed notes: here a bare string instead of a list, and in the next body a list that
// holds a number.
ScriptResult bare_note_body(ScriptValue a) { return ov::value_new_dict({{S("first"), a}, {S("notes"), S("one")}}); }
ScriptResult number_note_body(ScriptValue a) { return ov::value_new_dict({{S("first"), a}, {S("notes"), L({D(1.0)})}}); }

// A body whose second run differs from its first in "drift" only.
ScriptResult drifting_body(ScriptValue a) {
  // The counter lives on between calls on the same thread, so two runs in a row always differ in
  // parity: one gives 1.0 and the other 1.5. Without it a rerun would repeat the first result and
  // no drift could be seen.
  static thread_local int runs = 0;
  ++runs;
  return ov::value_new_dict({{S("same"), a}, {S("drift"), D(runs % 2 ? 1.0 : 1.5)}});
}
// Compares the two runs on "same" alone, so the differing "drift" does not count and the residual
// is 0.
NativeOutcome build_rerun_same(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<drifting_body>, {"A"}, {"same"});
}
// With "drift" compared as well, the gap of 0.5 over 1.5 gives a residual of one third.
NativeOutcome build_rerun_drift(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<drifting_body>, {"A"}, {"same", "drift"});
}
// No run produces "absent", and an output that cannot be compared must count as a full failure,
// with residual 1.
NativeOutcome build_rerun_missing(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_rerun_result(std::move(body), inputs, body_of<drifting_body>, {"A"}, {"same", "absent"});
}
// A check that reduced its result itself: its NaN is a verdict the builder keeps.
NativeOutcome build_float_nan(ScriptResult body, const ov::CoercedInputs& inputs) {
  // This check returns a plain double. The NaN stays NaN here, while the NaN that nan_check
  // returns as a script value becomes residual 1.
  return build_float_checked_result(std::move(body), inputs, [](const ScriptValue&, const ScriptValue&) { return kNaN; });
}

ScriptResult check_value(double r) { return D(r); }
ScriptResult zero_check(const ScriptValue&, const ScriptValue&) { return check_value(0.0); }
ScriptResult nan_check(const ScriptValue&, const ScriptValue&) { return check_value(kNaN); }
ScriptResult inf_check(const ScriptValue&, const ScriptValue&) { return check_value(kInf); }
// Together with small_check this brackets the accepted limit: 1e-9 passes without a message and
// 2e-9 is reported as failed.
ScriptResult tiny_check(const ScriptValue&, const ScriptValue&) { return check_value(1e-9); }
ScriptResult small_check(const ScriptValue&, const ScriptValue&) { return check_value(2e-9); }
ScriptResult exhausted_check(const ScriptValue&, const ScriptValue&) { return ov::ScriptError::unsupported("work limit"); }
ScriptResult none_check(const ScriptValue&, const ScriptValue&) { return ScriptValue::none(); }
// The body has no "missing" output, so the lookup itself fails. That becomes residual 1, unlike an
// exhausted check, which becomes NaN.
ScriptResult key_check(const ScriptValue&, const ScriptValue& outputs) { return dict_get(outputs, "missing"); }
// Reads the inputs the builder hands over: the A it sees must be the one given.
ScriptResult input_check(const ScriptValue& inputs, const ScriptValue& outputs) {
  ScriptValue a = OV_TRY(dict_get(inputs, "A"));
  ScriptValue first = OV_TRY(dict_get(outputs, "first"));
  // Exact equality, no tolerance: a single changed entry of A gives residual 1.
  return D(ov::value_eq(a, first) ? 0.0 : 1.0);
}

// The check is a template argument, so each one yields a function of its own with the plain
// two-parameter signature that a row's builder needs.
template <ScriptResult (*Check)(const ScriptValue&, const ScriptValue&)>
NativeOutcome build(ScriptResult body, const ov::CoercedInputs& inputs) {
  return build_checked_result(std::move(body), inputs, Check);
}

// Each row holds the key, the input names in the order the body takes them, the body and the
// builder. Most rows pair a harmless body with one special check, or the reverse, so a failing
// test points at one cause. "fixture_miswired" lists two inputs for a body that takes one.
const DispatchRow kFixtureTable[] = {
    {"fixture_refuse", {"A"}, body_of<refusing_body>, build<zero_check>},
    {"fixture_exhausted", {"A"}, body_of<exhausted_body>, build<zero_check>},
    {"fixture_typed", {"A"}, body_of<typed_body>, build<zero_check>},
    {"fixture_list", {"A"}, body_of<list_body>, build<zero_check>},
    {"fixture_echo", {"A", "b", "k"}, body_of<echo_body>, build<input_check>},
    {"fixture_nan", {"A", "b", "k"}, body_of<echo_body>, build<nan_check>},
    {"fixture_inf", {"A", "b", "k"}, body_of<echo_body>, build<inf_check>},
    {"fixture_tiny", {"A", "b", "k"}, body_of<echo_body>, build<tiny_check>},
    {"fixture_small", {"A", "b", "k"}, body_of<echo_body>, build<small_check>},
    {"fixture_check_exhausted", {"A", "b", "k"}, body_of<echo_body>, build<exhausted_check>},
    {"fixture_check_key", {"A", "b", "k"}, body_of<echo_body>, build<key_check>},
    {"fixture_check_none", {"A", "b", "k"}, body_of<echo_body>, build<none_check>},
    {"fixture_overflow", {"A"}, body_of<overflow_body>, build<zero_check>},
    {"fixture_nan_output", {"A"}, body_of<nan_body>, build<zero_check>},
    {"fixture_rerun_same", {"A"}, body_of<drifting_body>, build_rerun_same},
    {"fixture_rerun_drift", {"A"}, body_of<drifting_body>, build_rerun_drift},
    {"fixture_rerun_missing", {"A"}, body_of<drifting_body>, build_rerun_missing},
    {"fixture_float_nan", {"A"}, body_of<drifting_body>, build_float_nan},
    {"fixture_miswired", {"A", "b"}, body_of<drifting_body>, build<zero_check>},
    {"fixture_noted", {"A"}, body_of<noted_body>, build<input_check>},
    {"fixture_bare_note", {"A"}, body_of<bare_note_body>, build<input_check>},
    {"fixture_number_note", {"A"}, body_of<number_note_body>, build<input_check>},
};

ov::CoercedInputs fixture_inputs() {
  ov::CoercedInputs inputs;
  inputs["A"] = ov::CoercedValue{std::vector<std::vector<double>>{{1.0, 2.0}, {3.0, 4.0}}};
  inputs["b"] = ov::CoercedValue{std::vector<double>{5.0, 6.0}};
  // An integer, unlike the doubles in A and b, so the echo test can see that it is written as 3
  // and not 3.0.
  inputs["k"] = ov::CoercedValue{std::int64_t{3}};
  return inputs;
}

struct HookRun {
  NativeOutcome outcome;
  std::string stderr_text;
};

// Runs one key through the fixture table and returns the outcome with what was written to stderr.
// In the quiet case the variable is removed, so a setting inherited from the shell cannot add
// lines.
HookRun run(std::string_view key, bool debug, const ov::CoercedInputs& inputs = fixture_inputs()) {
  if (debug) setenv("OV_DEBUG", "", 1);
  else unsetenv("OV_DEBUG");
  // Capture has to start before the dispatch and end after it, or the debug lines would be missed.
  testing::internal::CaptureStderr();
  NativeOutcome out;
  dispatch_native_procedure(kFixtureTable, out, key, inputs);
  HookRun r{std::move(out), testing::internal::GetCapturedStderr()};
  // The environment belongs to the whole process, so the variable is cleared again before another
  // test runs.
  unsetenv("OV_DEBUG");
  return r;
}

// The result refers into the outcome passed in, so that outcome must outlive it. If it is not a
// solved one, a failure is recorded and an empty static stands in, which avoids a null
// dereference.
const NativeOutcome::Solved& solved(const NativeOutcome& o) {
  static const NativeOutcome::Solved none{};
  const auto* s = std::get_if<NativeOutcome::Solved>(&o.result);
  EXPECT_NE(s, nullptr);
  return s ? *s : none;
}
bool not_handled(const NativeOutcome& o) { return std::holds_alternative<NativeOutcome::NotHandled>(o.result); }

TEST(NativeHook, BodyErrorsAndNonDicts) {
  struct Case {
    const char* key;
    const char* debug_line;  // written under OV_DEBUG
  } not_handled_cases[] = {
      {"fixture_exhausted", "internal error: Unsupported(\"work limit\")\n"},
      {"fixture_typed", "internal error: Type(\"an integer is required\")\n"},
      {"fixture_list", ""},
      {"fixture_miswired", "internal error: Other(\"a procedure row lists other inputs than its body takes\")\n"},
      {"FIXTURE_LIST", ""},
      {"fixture", ""},
  };
  // Each key runs twice to show that debugging changes the stderr text but not the outcome. Keys
  // must match exactly: the upper-case spelling and the bare "fixture" find no row and write
  // nothing.
  for (const Case& c : not_handled_cases) {
    HookRun quiet = run(c.key, false);
    EXPECT_TRUE(not_handled(quiet.outcome)) << c.key;
    EXPECT_EQ(quiet.stderr_text, "") << c.key;
    HookRun loud = run(c.key, true);
    EXPECT_TRUE(not_handled(loud.outcome)) << c.key;
    EXPECT_EQ(loud.stderr_text, c.debug_line) << c.key;
  }
  // Run with debugging on, because a refusal meant for the user must stay out of stderr even then.
  HookRun refused = run("fixture_refuse", true);
  const auto* error = std::get_if<NativeOutcome::UserError>(&refused.outcome.result);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->message, "the matrix is singular (its determinant is 0), so it has no inverse");
  EXPECT_EQ(refused.stderr_text, "");
}

TEST(NativeHook, MissingInputIsNotHandled) {
  ov::CoercedInputs inputs = fixture_inputs();
  // The row for this key names "k" as its third input. Without it the key ends as "not handled",
  // and no debug line is written.
  inputs.erase("k");
  HookRun r = run("fixture_echo", true, inputs);
  EXPECT_TRUE(not_handled(r.outcome));
  EXPECT_EQ(r.stderr_text, "");
}

TEST(NativeHook, InputsReachTheBodyInRowOrderAndOutputsKeepDictOrder) {
  HookRun r = run("fixture_echo", true);
  const auto& s = solved(r.outcome);
  ASSERT_EQ(s.outputs.size(), 2u);
  EXPECT_EQ(s.outputs[0].first, "order");
  EXPECT_EQ(ov::write_json(s.outputs[0].second), "[[[1.0,2.0],[3.0,4.0]],[5.0,6.0],3]");
  EXPECT_EQ(s.outputs[1].first, "first");
  // Zero here comes from input_check, so it also shows that the check received the same A as the
  // body.
  EXPECT_EQ(s.residual, 0.0);
  EXPECT_TRUE(s.notes.empty());
  EXPECT_EQ(r.stderr_text, "");
}

// A body's notes are no output: the outcome carries them apart, in order, and the check
// still sees the Dict the body returned. Notes of any other form are a defect.
TEST(NativeHook, NotesTravelApartFromTheOutputs) {
  // The outcome is kept in a local because the reference taken on the next line points into it.
  const NativeOutcome noted = run("fixture_noted", false).outcome;
  const auto& s = solved(noted);
  ASSERT_EQ(s.outputs.size(), 1u);
  EXPECT_EQ(s.outputs[0].first, "first");
  EXPECT_EQ(s.notes, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(s.residual, 0.0);
  for (const char* key : {"fixture_bare_note", "fixture_number_note"}) EXPECT_TRUE(not_handled(run(key, false).outcome)) << key;
}

// How a check's answer becomes the residual: a number is kept, as is infinity, while NaN, none or
// a failed lookup become 1. A check that runs out of work gives NaN and writes an extra "check
// error" line first. The outcome is still a solved one in each case; the residual alone tells that
// the check failed.
TEST(NativeHook, CheckResultsBecomeResiduals) {
  struct Case {
    const char* key;
    double residual;  // NaN stands for NaN
    const char* debug_lines;
  } cases[] = {
      {"fixture_nan", 1.0, "check failed: residual 1\n"},
      {"fixture_inf", kInf, "check failed: residual inf\n"},
      {"fixture_tiny", 1e-9, ""},
      {"fixture_small", 2e-9, "check failed: residual 0.000000002\n"},
      {"fixture_check_key", 1.0, "check failed: residual 1\n"},
      {"fixture_check_none", 1.0, "check failed: residual 1\n"},
      {"fixture_check_exhausted", kNaN,
       "check error: Unsupported(\"work limit\")\ncheck failed: residual NaN\n"},
      // A NaN in the outputs is never accepted, whatever the check says.
      {"fixture_nan_output", 1.0, "check failed: residual 1\n"},
      {"fixture_rerun_same", 0.0, ""},
      {"fixture_rerun_drift", 0.5 / 1.5, "check failed: residual 0.3333333333333333\n"},
      {"fixture_float_nan", kNaN, "check failed: residual NaN\n"},
      {"fixture_rerun_missing", 1.0, "check failed: residual 1\n"},
  };
  for (const Case& c : cases) {
    for (bool debug : {false, true}) {
      HookRun r = run(c.key, debug);
      const auto& s = solved(r.outcome);
      // NaN is unequal to itself, so the comparison in the other branch could never succeed for
      // it.
      if (std::isnan(c.residual)) {
        EXPECT_TRUE(std::isnan(s.residual)) << c.key;
      } else {
        EXPECT_EQ(s.residual, c.residual) << c.key;
      }
      EXPECT_EQ(r.stderr_text, debug ? c.debug_lines : "") << c.key;
    }
  }
  // JSON has no NaN, so the entry is written as null while its neighbour 1.0 stays. The temporary
  // outcome lives until the end of this statement, which is long enough for the reference into it.
  EXPECT_EQ(ov::write_json(solved(run("fixture_nan_output", false).outcome).outputs[0].second), "[1.0,null]");
}

// An infinity in the outputs, from finite inputs, is a result past the double range:
// refused before any check, with the same sentence for every capability.
TEST(NativeHook, InfiniteOutputsAreRefusedAsOutOfRange) {
  // The row's check would return 0, so a refusal here shows that the check's verdict does not
  // decide. As a user error it writes nothing, with or without debugging.
  for (bool debug : {false, true}) {
    HookRun r = run("fixture_overflow", debug);
    const auto* error = std::get_if<NativeOutcome::UserError>(&r.outcome.result);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, "the result is too large for double precision (beyond about 1.8e308)");
    EXPECT_EQ(r.stderr_text, "");
  }
}

// ---- Through the engine -------------------------------------------------------------

void fixture_hook(NativeOutcome& out, std::string_view key, const ov::CoercedInputs& inputs) {
  dispatch_native_procedure(kFixtureTable, out, key, inputs);
}

// A small model whose three keys match rows of the fixture table. Each procedure declares the one
// matrix input A that those rows take.
ov::Model fixture_model() {
  auto read = ov::read_model(R"({"kinds": {}, "relations": [], "procedures": [
    {"key": "fixture_overflow", "name": "Overflow fixture", "primary": "x", "native": true,
     "inputs": [{"symbol": "A", "kind": "number", "type": "matrix"}], "outputs": [{"symbol": "x", "kind": "number"}]},
    {"key": "fixture_refuse", "name": "Inverse fixture", "primary": "x", "native": true,
     "inputs": [{"symbol": "A", "kind": "number", "type": "matrix"}], "outputs": [{"symbol": "x", "kind": "number"}]},
    {"key": "fixture_rerun_same", "name": "Echo fixture", "primary": "same", "native": true,
     "inputs": [{"symbol": "A", "kind": "number", "type": "matrix"}], "outputs": [{"symbol": "same", "kind": "number"}]}
  ]})");
  // This records a failed read but does not stop; the std::get below would then throw and end the
  // test.
  EXPECT_TRUE(std::holds_alternative<ov::Model>(read));
  ov::Model model = std::move(std::get<ov::Model>(read));
  // The hook is no part of the JSON, so it must be set before the model is handed to the engine.
  model.native_hook = fixture_hook;
  return model;
}

TEST(NativeHookThroughEngine, OverflowIsNeverShownAsSolved) {
  const ov::Model model = fixture_model();
  // The same matrix as in fixture_inputs, given as text, so the engine has to parse and convert it
  // before the hook sees it.
  const std::vector<ov::NamedInput> inputs = {{"A", ov::InputValue::text("[[1, 2], [3, 4]]")}};
  ov::Answer overflow = ov::solve(model, "fixture_overflow", inputs, std::nullopt);
  EXPECT_EQ(overflow.outcome, "INVALID_INPUT");
  // The engine puts the procedure's name in front of the hook's sentence and a full stop after it.
  EXPECT_EQ(overflow.message, "Overflow fixture: the result is too large for double precision (beyond about 1.8e308).");
  ov::Answer refused = ov::solve(model, "fixture_refuse", inputs, std::nullopt);
  EXPECT_EQ(refused.outcome, "INVALID_INPUT");
  EXPECT_NE(refused.message.find("the matrix is singular (its determinant is 0), so it has no inverse"),
            std::string::npos);
  // The body also returns "drift", which this model does not declare as an output; the answer must
  // be solved all the same.
  ov::Answer solved = ov::solve(model, "fixture_rerun_same", inputs, std::nullopt);
  EXPECT_EQ(solved.outcome, "SOLVED") << solved.message;
}

// ---- The model and its registration ------------------------------------------------

TEST(LinearAlgebraModel, BuiltOnceForConcurrentCallers) {
  // Sized before the threads start, so each thread writes its own slot and no lock is needed.
  std::vector<const ov::Model*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // The index is captured by value, since the loop changes it while the threads run.
    threads.emplace_back([&seen, i] { seen[i] = &linear_algebra_model(); });
  }
  // All threads must be joined before the slots are read; the join makes their writes visible
  // here.
  for (auto& t : threads) t.join();
  for (const ov::Model* m : seen) EXPECT_EQ(m, seen[0]);
  // Eight callers at once must still cause a single read of the document.
  EXPECT_EQ(model_document_reads(), 1u);
  EXPECT_EQ(&linear_algebra_model(), seen[0]);
  EXPECT_EQ(seen[0]->id, "linear_algebra");
  EXPECT_EQ(seen[0]->native_hook, &call_native_procedure);
}

TEST(LinearAlgebraModelDeathTest, BrokenDocumentStopsTheProcess) {
  // EXPECT_DEATH runs the call in a child process and matches its stderr, so the test itself
  // survives. This text lacks its closing brace and does not parse; the next one parses but has no
  // "kinds".
  EXPECT_DEATH(build_linear_algebra_model("{\"kinds\": {}"), "the bundled model data is valid");
  EXPECT_DEATH(build_linear_algebra_model("{\"relations\": []}"), "the bundled model data is valid: no kinds");
}

TEST(LinearAlgebraModel, Registration) {
  const ModelRegistration& reg = linear_algebra_registration();
  EXPECT_EQ(reg.id, "linear_algebra");
  EXPECT_EQ(reg.accessor, &linear_algebra_model);
  EXPECT_EQ(reg.index_document, builtin_index_document());
  ASSERT_EQ(model_registry().size(), 1u);
  // Addresses are compared, so the registry must hold the registration object itself and not an
  // equal copy.
  EXPECT_EQ(&model_registry()[0], &reg);
}

// Checks both directions: each row must name a procedure of the model with the same inputs in the
// same order, and each native procedure must have a row. An input added to the model therefore
// needs a change to its row too.
TEST(DispatchTable, RowsAreExactlyTheModelsProceduresWithTheirInputs) {
  const ov::Model& model = linear_algebra_model();
  std::set<std::string_view> keys;
  for (const DispatchRow& row : dispatch_table()) {
    // Inserting returns false for a key already present, which is how a second row for one
    // procedure is caught.
    EXPECT_TRUE(keys.insert(row.key).second) << row.key << " has two rows";
    const ov::Procedure* proc = ov::find_procedure(model.procedures, row.key);
    ASSERT_NE(proc, nullptr) << row.key << " is not a procedure of the model";
    std::size_t n = 0;
    while (n < row.inputs.size() && !row.inputs[n].empty()) ++n;
    // The loop above counts names up to the first empty slot, so a row with two names gives n = 2.
    // The counts must agree before both lists are indexed below.
    ASSERT_EQ(n, proc->inputs.size()) << row.key;
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(row.inputs[i], proc->inputs[i].symbol) << row.key;
    EXPECT_NE(row.body, nullptr);
    EXPECT_NE(row.builder, nullptr);
  }
  for (const ov::Procedure& proc : model.procedures) {
    // Procedures not marked native may go without a row.
    if (proc.native) {
      EXPECT_TRUE(keys.count(proc.key)) << proc.key << " has no row";
    }
    // An output under the notes' key would never reach the answer.
    for (const ov::OutputSpec& out : proc.outputs) EXPECT_NE(out.symbol, kNotesKey) << proc.key;
  }
}

TEST(DispatchTable, UnknownKeysAreNotHandled) {
  for (std::string_view key : {"RREF", "", "rref ", "not_a_capability_key_at_all_really"}) {
    // Starts out as solved, so the call must actively write "not handled"; a hook that left the
    // outcome alone would fail here.
    NativeOutcome out{NativeOutcome::Solved{}};
    call_native_procedure(out, key, fixture_inputs());
    EXPECT_TRUE(not_handled(out)) << key;
  }
}

}  // namespace
}  // namespace la
