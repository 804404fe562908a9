/*
 * Drives build_context with replaced address and version texts and checks both outcomes. One table
 * lists texts that must stop the build, each with the step that fails and the start of its
 * message; the other lists texts that must parse, each with the form expected in the finished
 * context. Every row becomes a test of its own, and all of them use the same asset table from
 * test_table.h. Inputs that a row does not name keep their defaults, so a failure points at the
 * text the row sets.
 */
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "context/context_builder.h"
#include "test_table.h"

namespace velmora::context {
namespace {

// One input set that must be refused. The message is given by its start because the parser's own
// reason follows the final colon, and that wording is not pinned here.
struct FailureCase {
  const char* name;
  ContextInputs inputs;
  ContextError::Step step;
  const char* message_start;
};

class ContextFailureTest : public ::testing::TestWithParam<FailureCase> {};

// The step and the message are checked separately, so an error with the right text but reported
// for the wrong step still fails.
TEST_P(ContextFailureTest, StopsWithoutAContext) {
  const auto& c = GetParam();
  const auto built = build_context(testing::test_table(), c.inputs);
  // Has to end the test when a context was built, since the lines below read error(), which a
  // successful result does not have.
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error().step, c.step);
  EXPECT_THAT(built.error().message, ::testing::StartsWith(c.message_start));
}

using Step = ContextError::Step;

// The address rows cover a space in the host, an empty text, a relative address and a missing
// host. The version rows cover a missing third part, a leading zero and a "v" prefix, none of
// which semantic versioning allows.
INSTANTIATE_TEST_SUITE_P(
    FailurePoints, ContextFailureTest,
    ::testing::Values(FailureCase{"space_in_host",
                                  {.app_url = "https://exa mple/"},
                                  Step::kWindowAddress,
                                  "the main window's address \"https://exa mple/\" is not a URL: "},
                      FailureCase{"empty_address",
                                  {.app_url = ""},
                                  Step::kWindowAddress,
                                  "the main window's address \"\" is not a URL: "},
                      FailureCase{"relative_address",
                                  {.app_url = "/"},
                                  Step::kWindowAddress,
                                  "the main window's address \"/\" is not a URL: "},
                      FailureCase{"https_without_host",
                                  {.app_url = "https://"},
                                  Step::kWindowAddress,
                                  "the main window's address \"https://\" is not a URL: "},
                      FailureCase{"two_part_version",
                                  {.version = "1.0"},
                                  Step::kPackageVersion,
                                  "the package version \"1.0\" is not a semantic version: "},
                      FailureCase{"leading_zero_version",
                                  {.version = "01.0.0"},
                                  Step::kPackageVersion,
                                  "the package version \"01.0.0\" is not a semantic version: "},
                      FailureCase{"prefixed_version",
                                  {.version = "v1.0.0"},
                                  Step::kPackageVersion,
                                  "the package version \"v1.0.0\" is not a semantic version: "},
                      // The address is parsed before the version is.
                      FailureCase{"both_bad",
                                  {.app_url = "https://exa mple/", .version = "1.0"},
                                  Step::kWindowAddress,
                                  "the main window's address"}),
    [](const ::testing::TestParamInfo<FailureCase>& param) {
      // GoogleTest builds the test's name from this text, so each name must be unique in its table
      // and use letters, digits and underscores.
      return std::string(param.param.name);
    });

// One input set that must be accepted. The href and version are the texts expected after parsing,
// which may differ from what was put in.
struct AcceptedCase {
  const char* name;
  ContextInputs inputs;
  const char* href;
  const char* version;
};

class ContextInputsTest : public ::testing::TestWithParam<AcceptedCase> {};

// Other texts that parse go into the context as parsed.
TEST_P(ContextInputsTest, ParsedValuesReachTheContext) {
  const auto& c = GetParam();
  const auto built = build_context(testing::test_table(), c.inputs);
  ASSERT_TRUE(built) << built.error().message;
  // The window's url is a variant; get_if gives null when it holds something other than a parsed
  // address, and the next check stops the test before it is dereferenced.
  const auto* address = std::get_if<url::Url>(&built->config.app.windows.front().url);
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(address->href(), c.href);
  // One address input feeds both the window and the development server, so both must show the same
  // parsed text.
  ASSERT_TRUE(built->config.build.dev_url);
  EXPECT_EQ(built->config.build.dev_url->href(), c.href);
  // The version is held twice, parsed in the package information and as text in the configuration.
  // Both must agree.
  EXPECT_EQ(semver::to_string(built->package_info.version), c.version);
  EXPECT_EQ(built->config.version, c.version);
}

INSTANTIATE_TEST_SUITE_P(Inputs, ContextInputsTest,
                         ::testing::Values(AcceptedCase{"compiled_in", {}, kAppUrl.data(), "1.0.0"},
                                           AcceptedCase{"default_port_dropped",
                                                        {.app_url = "HTTPS://App.Example:443",
                                                         .version = "2.3.4"},
                                                        "https://app.example/",
                                                        "2.3.4"},
                                           AcceptedCase{"pre_release_and_build",
                                                        {.version = "1.0.0-rc.1+build.5"},
                                                        kAppUrl.data(),
                                                        "1.0.0-rc.1+build.5"}),
                         [](const ::testing::TestParamInfo<AcceptedCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace velmora::context
