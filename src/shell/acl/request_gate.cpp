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

GateOutcome RequestGate::judge(Request&& request, Responder&& respond) {
  // 1. Classify the page's origin as local or remote.
  const RequestOrigin origin = classify_origin(request.page_url, rules_);

  // 2. Under the authority's lock, resolve the command key for the window,
  // the web view and the origin, and read the app-manifest flag.
  std::optional<std::vector<ResolvedCommand>> grants;
  AppManifest app_manifest = AppManifest::Absent;
  authority_.with_lock([&](const AccessAuthority& authority) {
    grants =
        authority.resolve(request.command_key, request.window_label, request.webview_label, origin);
    app_manifest = authority.app_manifest();
  });

  // 3. Split a "plugin:" key into registration name and command name.
  const std::optional<ModuleCommand> module_command = split_module_command(request.command_key);

  // 4. Refuse a module command (or any command when the application declares
  // a manifest) that has no grant, except the channel-fetch command. The
  // same text for every origin, without a reason.
  if ((module_command || app_manifest == AppManifest::Declared) &&
      request.command_key != kChannelFetchCommand && !grants) {
    return refused(request.command_key);
  }

  // 5. Hand a module command with its grants to the module registered under
  // its name; an unknown module or command is not found.
  if (module_command) {
    // Copied out: the pieces point into the key, which moves with the request.
    std::string command_name(module_command->command_name);
    CommandModule* module = modules_.find(module_command->registration_name);
    if (module == nullptr) return not_found(command_name);
    Reply fallback = not_found(command_name);
    ModuleCall call{std::move(command_name),
                    grants ? std::move(*grants) : std::vector<ResolvedCommand>{},
                    std::move(request), &authority_, std::move(respond)};
    if (module->handle(std::move(call)) == Handling::NotHandled) return fallback;
    return Dispatched{};
  }

  // 6. Hand any other command to the application's own handler; one it does
  // not take is not found.
  Reply fallback = not_found(request.command_key);
  if (app_commands_.handle(AppCall{std::move(request), std::move(respond)}) ==
      Handling::NotHandled) {
    return fallback;
  }
  return Dispatched{};
}

}  // namespace velmora::acl
