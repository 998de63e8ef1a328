// The transformation on its own: one fresh decision per check, in order.
#include <gtest/gtest.h>

#include <google/protobuf/util/json_util.h>

#include "cli/cli.h"
#include "cli/cli_testing.h"
#include "cmd/convert.h"
#include "cmd/convert_testing.h"
#include "instance_label.h"
#include "memory/memory.h"
#include "protojson/rows.h"
#include "resource/resource.h"

namespace {

// Starts from the flags' default values, so that a test overrides just the option it is about.
cmd::ConvertCmd Defaults() {
  return cli::testing::Defaults(cmd::ConvertCmd::Flags());
}

// The decisions for the checks of `message`, as a message tree.
cmd::DecisionAssertions Transform(const cmd::ConvertCmd& convert, const cmd::CheckAssertions& message) {
  // The transformation takes rows decoded from JSON text, so the message is printed first. Unset
  // fields are left out in printing: an assertion with nothing set arrives as {}.
  std::string json;
  EXPECT_TRUE(google::protobuf::util::MessageToJsonString(message, &json).ok());
  procctx::Context ctx;
  auto decisions = convert.transform(ctx, cmd::testing::ChecksFromText(json).value());
  return cmd::testing::MessageTree(decisions.value());
}

// Only expected is set, so the JSON has no check at all. The decision must still carry its full
// shape, with empty texts in place of missing entries.
TEST(Transform, AbsentCheckReadsAsEmptyTexts) {
  cmd::CheckAssertions checks;
  checks.add_assertions()->set_expected(true);
  const cmd::DecisionAssertions decisions = Transform(Defaults(), checks);
  ASSERT_EQ(decisions.assertions_size(), 1);
  const auto& request = decisions.assertions(0).check_decision();
  EXPECT_TRUE(decisions.assertions(0).expected());
  EXPECT_EQ(request.identity_context().identity(), "");
  // The count proves that the three keys exist even though their texts are empty.
  EXPECT_EQ(request.resource_context().fields().size(), 3U);
  EXPECT_EQ(request.resource_context().fields().at("object_type").string_value(), "");
  EXPECT_TRUE(request.has_policy_instance());
  EXPECT_EQ(instance_label::Of(request.policy_instance()), "");
}

// An option outside the four known names, the empty one included, gives the unknown type and not a
// failure.
TEST(Transform, IdentityTypes) {
  using tolmar::authorizer::v2::api::IdentityType;
  struct Case {
    std::string option;
    IdentityType type;
  };
  for (const Case& c : std::vector<Case>{{"sub", tolmar::authorizer::v2::api::IDENTITY_TYPE_SUB},
                                         {"jwt", tolmar::authorizer::v2::api::IDENTITY_TYPE_JWT},
                                         {"manual", tolmar::authorizer::v2::api::IDENTITY_TYPE_MANUAL},
                                         {"none", tolmar::authorizer::v2::api::IDENTITY_TYPE_NONE},
                                         {"other", tolmar::authorizer::v2::api::IDENTITY_TYPE_UNKNOWN},
                                         {"", tolmar::authorizer::v2::api::IDENTITY_TYPE_UNKNOWN}}) {
    cmd::CheckAssertions checks;
    // One empty assertion is enough to get a decision to look at.
    checks.add_assertions();
    cmd::ConvertCmd convert = Defaults();
    convert.IdentityType = c.option;
    const cmd::DecisionAssertions decisions = Transform(convert, checks);
    EXPECT_EQ(decisions.assertions(0).check_decision().identity_context().type(), c.type) << c.option;
  }
}

// An empty rule is kept as a single entry holding "", not dropped to an empty list. Two checks
// show that this holds for each decision.
TEST(Transform, EmptyRuleIsOneEmptyDecision) {
  cmd::CheckAssertions checks;
  checks.add_assertions();
  checks.add_assertions();
  cmd::ConvertCmd convert = Defaults();
  convert.PolicyRule = "";
  const cmd::DecisionAssertions decisions = Transform(convert, checks);
  ASSERT_EQ(decisions.assertions_size(), 2);
  for (const auto& decision : decisions.assertions()) {
    // Fatal, so that entry 0 is not read from an empty list.
    ASSERT_EQ(decision.check_decision().policy_context().decisions_size(), 1);
    EXPECT_EQ(decision.check_decision().policy_context().decisions(0), "");
  }
}

TEST(Resource, StructHasThreeStringEntries) {
  // The texts are given by position: object type, object id, relation. The id is left empty on
  // purpose for the check below.
  resource::Context context{"doc", "", "read"};
  google::protobuf::Struct s = context.Struct();
  ASSERT_EQ(s.fields().size(), 3U);
  EXPECT_EQ(s.fields().at("object_type").string_value(), "doc");
  // Asks for the kind and not the text, because a value with no kind set would also read as "".
  EXPECT_TRUE(s.fields().at("object_id").has_string_value());
  EXPECT_EQ(s.fields().at("relation").string_value(), "read");
}

}  // namespace
