// The link-opening module's commands: open_url, open_path and
// reveal_item_in_dir. They check their scope and act through the
// operating system's services.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/acl/command_module.h"
#include "shell/acl/reply.h"
#include "support/expected.h"

namespace velmora::opener {

struct OpenRequest;  // open_url or open_path

class OpenerCommands final : public acl::CommandModule {
 public:
  explicit OpenerCommands(platform::OsServices& os) : os_(os) {}

  // Takes the three commands and answers each at once; anything else is
  // not handled.
  acl::Handling handle(acl::ModuleCall call) override;

 private:
  using OpenAction =
      std::function<Status(std::string_view target, const std::optional<std::string>& program)>;
  static acl::Reply open(acl::ModuleCall& call, const OpenRequest& kind, const OpenAction& action);
  acl::Reply open_url(acl::ModuleCall& call);
  acl::Reply open_path(acl::ModuleCall& call);
  acl::Reply reveal_item_in_dir(const acl::ModuleCall& call);

  platform::OsServices& os_;
};

// The refusal texts; the tail " with " + program is there only when the
// request named a program.
std::string url_refusal(std::string_view url, const std::optional<std::string>& program);
std::string path_refusal(std::string_view path, const std::optional<std::string>& program);

}  // namespace velmora::opener
