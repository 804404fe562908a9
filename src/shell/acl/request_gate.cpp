#include "shell/acl/request_gate.h"

#include "shell/acl/command_key.h"

namespace velmora::acl {
namespace {

Reply refused(std::string_view command_key) {
  std::string text = "Command ";
  text.append(command_key).append(" not allowed by ACL");
  return Reply::error(std::move(text));
}

Reply not_found(std::string_view command) {
  std::string text = "Command ";
  text.append(command).append(" not found");
  return Reply::error(std::move(text));
}

}  // namespace

RequestGate::RequestGate(SharedAuthority& authority, const ModuleRegistry& modules,
                         AppCommandHandler& app_commands, OriginRules rules)
    : authority_(authority),
      modules_(modules),
      app_commands_(app_commands),
      rules_(std::move(rules)) {}

void RequestGate::judge(Request request, const Responder& respond) {
  // 1. Local or remote, from the address of the page that sent it.
  const RequestOrigin origin = classify_origin(request.page_url, rules_);

  // 2. The grants for this key, window, web view and origin, under the lock.
  std::optional<std::vector<ResolvedCommand>> grants;
  AppManifest app_manifest = AppManifest::kAbsent;
  authority_.with_lock([&](const AccessAuthority& authority) {
    grants =
        authority.resolve(request.command_key, request.window_label, request.webview_label, origin);
    app_manifest = authority.app_manifest();
  });

  // 3. A module command: "plugin:" + registration name + "|" + command name.
  const std::optional<ModuleCommand> module_command = split_module_command(request.command_key);

  // 4. Refused without a grant; the same text for every origin, without a
  // reason.
  if ((module_command || app_manifest == AppManifest::kDeclared) &&
      request.command_key != kChannelFetchCommand && !grants) {
    respond(refused(request.command_key));
    return;
  }

  // 5. A module command goes to its module, with its grants.
  if (module_command) {
    // Copied out: the pieces point into the key, which moves with the request.
    std::string command_name(module_command->command_name);
    CommandModule* module = modules_.find(module_command->registration_name);
    if (module == nullptr) {
      respond(not_found(command_name));
      return;
    }
    // The module answers through its own copy; one that does not take the
    // call leaves the answer to the gate.
    ModuleCall call{command_name, grants ? std::move(*grants) : std::vector<ResolvedCommand>{},
                    std::move(request), &authority_, respond};
    if (module->handle(std::move(call)) == Handling::kNotHandled) respond(not_found(command_name));
    return;
  }

  // 6. Any other command goes to the application's own handler.
  Reply fallback = not_found(request.command_key);
  if (app_commands_.handle(AppCall{std::move(request), respond}) == Handling::kNotHandled) {
    respond(std::move(fallback));
  }
}

}  // namespace velmora::acl
