// The page bridge's channel-fetch command: how a page collects the data of
// a reply too large to travel inline on the message channel. The gate never
// gates it; the page bridge registers this module under its name.
#pragma once

#include <string_view>

#include "shell/acl/command_module.h"

namespace velmora::bridge {

// Names the channel whose data the page asks for.
inline constexpr std::string_view kChannelIdHeader = "x-velmora-channel-id";

// Serves "fetch". No command of this program succeeds, so no reply ever
// leaves data behind: every fetch is answered with an error that names the
// channel asked for, or the header that is missing or malformed.
class ChannelFetchModule final : public acl::CommandModule {
 public:
  acl::Handling handle(acl::ModuleCall call) override;
};

}  // namespace velmora::bridge
