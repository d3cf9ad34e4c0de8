/*
 * Reads JSON text into structs that list their fields in Describe and checks the values, the
 * defaults and the wording of faults. Describe ties each JSON key to a member and its limits;
 * ParseData and ReadData follow that table down through nested structs, lists and maps, building a
 * path such as steps[1].name for messages. A strict read stops with an error and leaves the target
 * alone, while a lenient one reports faults through a callback and carries on.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/templates/DataFile.h"

namespace cf {
namespace {

// A small file with one of each kind of field the data readers use.
struct Step {
  std::string name;
  float seconds = 1.0f;
  // A rule such as Required or AtLeast applies to the Field called just before it, so the order of
  // this chain matters.
  static void Describe(Fields<Step>& f) {
    f.Field("name", &Step::name)
        .Required()
        .NotEmpty<std::string>()
        .Field("seconds", &Step::seconds)
        .AtLeast(0.0f);
  }
};

struct Plan {
  int repeats = 3;
  std::vector<Step> steps;
  std::map<std::string, Step> named;
  std::optional<float> limit;
  std::array<std::string, 2> pair{"a", "b"};
  static void Describe(Fields<Plan>& f) {
    f.Field("repeats", &Plan::repeats)
        .Range(1, 100)
        .Field("steps", &Plan::steps)
        .Field("named", &Plan::named)
        .Field("limit", &Plan::limit)
        .Field("pair", &Plan::pair);
  }
};

TEST(DataFileTest, FaultsNameTheFileThePlaceAndTheFault) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"{", "plan.json: malformed JSON: "},
      {"[]", "plan.json: expected an object at the top, got an array []"},
      {R"({"colour": 1})", "plan.json: colour: unknown field"},
      {R"({"repeats": 0})", "plan.json: repeats: expected a value from 1 to 100, got 0"},
      {R"({"repeats": "x"})", "plan.json: repeats: expected an integer, got a string \"x\""},
      {R"({"steps": [{"name": "a"}, {"seconds": 2}]})", "plan.json: steps[1].name: missing (required)"},
      {R"({"steps": [{"name": "a", "seconds": -1}]})",
       "plan.json: steps[0].seconds: expected a value of at least 0, got -1"},
      {R"({"steps": [3]})", "plan.json: steps[0]: expected an object, got a number 3"},
      {R"({"named": {"go": {"name": ""}}})", "plan.json: named.go.name: must not be empty"},
      {R"({"pair": ["x"]})", "plan.json: pair: expected an array of 2 values, got an array [\"x\"]"},
      {R"({"limit": null})", "plan.json: limit: expected a number, got null"},
  };
  for (const Case& c : cases) {
    Plan plan;
    // 7 is neither the default 3 nor a value in the cases, so both a partial write and a reset
    // would show.
    plan.repeats = 7;
    std::string error;
    EXPECT_FALSE(ParseData(c.text, plan, "plan.json", error)) << c.text;
    // Only the start is compared, as the JSON parser's own wording follows the first case's text.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
    EXPECT_EQ(plan.repeats, 7) << "a failed read takes nothing";
  }
}

TEST(DataFileTest, GoodFilesFillWhatTheyNameAndKeepTheDefaultsElsewhere) {
  Plan plan;
  std::string error;
  ASSERT_TRUE(ParseData(R"({"// note": "comments are skipped", "steps": [{"name": "s"}],
                            "named": {"b": {"name": "B", "seconds": 2}, "a": {"name": "A"}},
                            "limit": 4.5, "pair": ["x", "y"]})",
                        plan, "plan.json", error))
      << error;
  EXPECT_EQ(plan.repeats, 3);
  ASSERT_EQ(plan.steps.size(), 1u);
  EXPECT_FLOAT_EQ(plan.steps[0].seconds, 1.0f);
  ASSERT_EQ(plan.named.size(), 2u);
  // std::map sorts by key, so a comes first although the file lists b before it.
  EXPECT_EQ(plan.named.begin()->second.name, "A");
  EXPECT_EQ(plan.limit, 4.5f);
  EXPECT_EQ(plan.pair[1], "y");

  // Written back, the defaults are what the docs show.
  nlohmann::json written;
  FieldCodec<Plan>::Write(Plan(), written);
  // nlohmann::json keeps object keys sorted, hence limit before repeats whatever order Describe
  // uses; an unset optional is written as null.
  EXPECT_EQ(written.dump(), R"({"limit":null,"named":{},"pair":["a","b"],"repeats":3,"steps":[]})");
  EXPECT_EQ(FieldCodec<Plan>::Table().Find("repeats")->limits, "1 to 100");
}

TEST(DataFileTest, LenientReadsReportEachFaultAndKeepGoing) {
  std::vector<std::string> faults;
  ReadOptions lenient;
  lenient.ignoreUnknown = true;
  lenient.nullIsDefault = true;
  lenient.report = [&](const std::string& e) { faults.push_back(e); };
  Plan plan;
  std::string error;
  const nlohmann::json j = nlohmann::json::parse(
      R"({"repeats": 500, "limit": null, "newer": 1, "steps": [null, {"name": "x", "seconds": "late"}]})");
  // Succeeds although two values are bad: each is passed to report without the file name, and the
  // field it belongs to keeps its default.
  ASSERT_TRUE(ReadData(j, plan, "remote", error, lenient)) << error;
  EXPECT_EQ(plan.repeats, 3);
  EXPECT_FALSE(plan.limit.has_value());
  // The null element is no fault under nullIsDefault; the text in steps[1].seconds is what costs
  // the whole list.
  EXPECT_TRUE(plan.steps.empty()) << "a list with a bad element is refused whole";
  EXPECT_EQ(faults, (std::vector<std::string>{"repeats: expected a value from 1 to 100, got 500",
                                              "steps[1].seconds: expected a number, got a string \"late\""}));
}

}  // namespace
}  // namespace cf
