#include "shell/bridge/channel_skim.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmora::bridge {
namespace {

struct SkimCase {
  std::string text;
  std::string key;
  std::optional<std::uint32_t> callback;
  std::optional<std::uint32_t> error;
};

TEST(ChannelSkim, FindsOnlyTheMessageObjectsOwnKeyAndIds) {
  const std::vector<SkimCase> cases = {
      {R"({"cmd":"c","callback":1,"error":2,"payload":[1,{"a":"b"}],"__VELMORA_INVOKE_KEY__":"k"})",
       "k", 1, 2},
      // Spaces around the names, the last one of a name counts.
      {R"( { "error" : 4294967295 , "callback":7, "__VELMORA_INVOKE_KEY__" : "a", )"
       R"("__VELMORA_INVOKE_KEY__":"b", "callback" : 8 } )",
       "b", 8, 4294967295u},
      // Members of nested values are not the message's.
      {R"({"payload":{"__VELMORA_INVOKE_KEY__":"inner","callback":5,"error":6}})", "", {}, {}},
      {R"({"payload":["__VELMORA_INVOKE_KEY__",":","k"],"x":"\"__VELMORA_INVOKE_KEY__\":\"k\""})",
       "",
       {},
       {}},
      // A key written with an escape, or of another type, is no key.
      {R"({"__VELMORA_INVOKE_KEY__":"k\u0030"})", "", {}, {}},
      {R"({"__VELMORA_INVOKE_KE\u0059__":"k"})", "", {}, {}},
      {R"({"__VELMORA_INVOKE_KEY__":"k","__VELMORA_INVOKE_KEY__":["k"]})", "", {}, {}},
      {R"({"__VELMORA_INVOKE_KEY__":"k","__VELMORA_INVOKE_KEY__":null})", "", {}, {}},
      {R"({"__VELMORA_INVOKE_KEY__":"k","__VELMORA_INVOKE_KEY__":12})", "", {}, {}},
      // Ids that are not unsigned 32-bit numbers are none.
      {R"({"callback":-1,"error":1.5})", "", {}, {}},
      {R"({"callback":4294967296,"error":"2"})", "", {}, {}},
      // Cut short, or not JSON at all.
      {R"({"callback":3,"__VELMORA_INVOKE_KEY__":"k)", "", 3, {}},
      {"", "", {}, {}},
      {"]]]}}}", "", {}, {}},
  };
  for (const SkimCase& c : cases) {
    const ChannelSkim skim = skim_channel_message(c.text);
    EXPECT_EQ(skim.invoke_key, c.key) << c.text;
    EXPECT_EQ(skim.callback, c.callback) << c.text;
    EXPECT_EQ(skim.error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace velmora::bridge
