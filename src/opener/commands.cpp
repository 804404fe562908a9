/*
 * Answers the three link-opening commands by turning a JSON request into calls to the operating
 * system. The handler picks the command by name and sends one reply for each call it takes.
 * Opening a URL and opening a path share one routine, which reads the arguments, gathers the scope
 * from the authority, resolves the target, judges it and only then acts; an OpenRequest supplies
 * the parts that differ. Revealing items sorts them by folder before the first folder is shown.
 * Helpers return failures as values, and the command routines turn these into error replies.
 */
#include "opener/commands.h"

#include <filesystem>
#include <map>
#include <memory>

#include "opener/opener_module.h"
#include "opener/scope.h"
#include "support/text/path_text.h"

namespace velmora::opener {
namespace {

using Json = nlohmann::json;

// Adds the program only when one was named: "Not allowed to open path /tmp/a" becomes "Not allowed
// to open path /tmp/a with viewer".
std::string with_tail(std::string text, const std::optional<std::string>& program) {
  if (program) text.append(" with ").append(*program);
  return text;
}

std::string argument_error(std::string_view command, std::string_view problem) {
  std::string text = "invalid arguments for command ";
  text.append(command).append(": ").append(problem);
  return text;
}

// The returned pointer refers into the body held by `call`, so it must not outlive the call. A
// body that is not JSON and a JSON value that is not an object give the same error.
Expected<const Json*> argument_object(const acl::ModuleCall& call) {
  const Json* body = std::get_if<Json>(&call.request.body);
  if (body == nullptr || !body->is_object()) {
    return make_error(argument_error(call.command_name, "expected a JSON object"));
  }
  return body;
}

// A missing member and one of another type give the same error; an empty text passes.
Expected<std::string> text_argument(const acl::ModuleCall& call, const Json& args,
                                    std::string_view name) {
  const auto value = args.find(name);
  if (value == args.end() || !value->is_string()) {
    return make_error(
        argument_error(call.command_name, "\"" + std::string(name) + "\" must be a text"));
  }
  return value->get<std::string>();
}

// "with": absent or null names no program.
Expected<std::optional<std::string>> program_argument(const acl::ModuleCall& call,
                                                      const Json& args) {
  const auto value = args.find("with");
  if (value == args.end() || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) {
    return make_error(argument_error(call.command_name, "\"with\" must be a text"));
  }
  // An empty text still counts as a named program, unlike null.
  return std::optional<std::string>(value->get<std::string>());
}

// The command scopes of the call's grants, then the module's global scope,
// each read once and kept by the authority.
Expected<OpenerScope> scope_of(const acl::ModuleCall& call) {
  // Without an authority the scope stays empty. An empty scope allows nothing, so the open request
  // is then refused.
  if (call.authority == nullptr) return OpenerScope{};
  const acl::ScopeConverter<OpenerScope> convert = read_scope;
  std::vector<std::shared_ptr<const OpenerScope>> parts;
  // All reads happen under one hold of the lock. The first failing read ends them, and the error
  // is returned instead of a partial scope.
  Status read = call.authority->with_lock([&](acl::AccessAuthority& authority) -> Status {
    for (const acl::ResolvedCommand& grant : call.grants) {
      if (!grant.scope_id) continue;
      auto typed = authority.typed_command_scope(*grant.scope_id, convert);
      if (!typed) return Unexpected(typed.error());
      parts.push_back(*std::move(typed));
    }
    auto global = authority.typed_global_scope(kRegistrationName, convert);
    if (!global) return Unexpected(global.error());
    parts.push_back(*std::move(global));
    return {};
  });
  if (!read) return Unexpected(read.error());
  // `parts` shares ownership of the scopes, which keeps these plain pointers valid after the lock
  // is released and until the merge has copied the entries.
  std::vector<const OpenerScope*> views;
  views.reserve(parts.size());
  for (const auto& part : parts) views.push_back(part.get());
  return merge_scopes(views);
}

}  // namespace

std::string url_refusal(std::string_view url, const std::optional<std::string>& program) {
  return with_tail("Not allowed to open url " + std::string(url), program);
}

std::string path_refusal(std::string_view path, const std::optional<std::string>& program) {
  return with_tail("Not allowed to open path " + std::string(path), program);
}

// An unknown name returns before any reply is sent. For the known ones, a failure inside the
// command still counts as handled, because the error is itself the reply.
acl::Handling OpenerCommands::handle(acl::ModuleCall call) {
  acl::Reply reply;
  if (call.command_name == "open_url") {
    reply = open_url(call);
  } else if (call.command_name == "open_path") {
    reply = open_path(call);
  } else if (call.command_name == "reveal_item_in_dir") {
    reply = reveal_item_in_dir(call);
  } else {
    return acl::Handling::kNotHandled;
  }
  call.respond(std::move(reply));
  return acl::Handling::kHandled;
}

// What open_url and open_path share: the target and program arguments, the
// scope check and the system call.
struct OpenRequest {
  std::string_view argument;  // "url" or "path"
  // The form of the target that is both checked and opened.
  Expected<std::string> (*resolve)(std::string_view);
  // Decides on the resolved target and the program together.
  Verdict (*judge)(const OpenerScope&, std::string_view, const std::optional<std::string>&);
  // Words the refusal from the target as it was asked for, not from its resolved form.
  std::string (*refusal)(std::string_view, const std::optional<std::string>&);
};

// Each stage returns its own error reply, so the action runs only once the arguments are read, the
// scope is complete, the target is resolved and the verdict allows it.
acl::Reply OpenerCommands::open(acl::ModuleCall& call, const OpenRequest& kind,
                                const OpenAction& action) {
  auto args = argument_object(call);
  if (!args) return acl::Reply::error(args.error().message);
  auto target = text_argument(call, **args, kind.argument);
  if (!target) return acl::Reply::error(target.error().message);
  auto program = program_argument(call, **args);
  if (!program) return acl::Reply::error(program.error().message);

  auto scope = scope_of(call);
  if (!scope) return acl::Reply::error(scope.error().message);
  // The judge and the action must get the same text. If "docs" is a plain folder, the path
  // "/home/me/docs/../secret" is judged and opened as "/home/me/secret"; judging the text as asked
  // could miss a rule written for the real place.
  auto resolved = kind.resolve(*target);
  if (!resolved) return acl::Reply::error(resolved.error().message);
  if (kind.judge(*scope, *resolved, *program) == Verdict::kRefused) {
    return acl::Reply::error(kind.refusal(*target, *program));
  }
  if (auto opened = action(*resolved, *program); !opened) {
    return acl::Reply::error(opened.error().message);
  }
  return acl::Reply::ok(nullptr);
}

// The URL is judged and opened exactly as the request gave it, with no normalising step.
acl::Reply OpenerCommands::open_url(acl::ModuleCall& call) {
  const auto as_given = [](std::string_view url) -> Expected<std::string> {
    return std::string(url);
  };
  return open(call, {"url", as_given, judge_url, url_refusal},
              [this](std::string_view url, const std::optional<std::string>& program) {
                return os_.open_url(url, program);
              });
}

// A path that cannot be resolved is answered with the resolving error and never reaches the judge.
acl::Reply OpenerCommands::open_path(acl::ModuleCall& call) {
  return open(call, {"path", canonical_path, judge_path, path_refusal},
              [this](std::string_view path, const std::optional<std::string>& program) {
                return os_.open_path(path, program);
              });
}

// Works in two passes: all items are resolved and grouped first, then each folder is shown once.
// For plain files, "/a/x", "/b/y", "/a/z" become "/a" with x and z, then "/b" with y. An item
// listed twice is kept twice.
acl::Reply OpenerCommands::reveal_item_in_dir(const acl::ModuleCall& call) {
  auto args = argument_object(call);
  if (!args) return acl::Reply::error(args.error().message);
  const auto paths = (*args)->find("paths");
  if (paths == (*args)->end() || !paths->is_array()) {
    return acl::Reply::error(argument_error(call.command_name, "\"paths\" must be a list"));
  }

  // Folders in the order their first item came, each with its items.
  std::vector<std::pair<std::filesystem::path, std::vector<std::filesystem::path>>> folders;
  for (const Json& entry : *paths) {
    if (!entry.is_string()) {
      return acl::Reply::error(
          argument_error(call.command_name, "every entry of \"paths\" must be a text"));
    }
    std::error_code failure;
    const std::filesystem::path absolute =
        std::filesystem::absolute(text::path_from_utf8(entry.get<std::string>()), failure);
    if (failure) return acl::Reply::error(failure.message());
    // This call needs an existing item and follows links, so a link is filed under its target's
    // folder. One failing item ends the request before anything is shown.
    const std::filesystem::path item = std::filesystem::canonical(absolute, failure);
    if (failure) return acl::Reply::error(failure.message());
    const std::filesystem::path parent = item.parent_path();
    // A root such as "/" is its own parent, so there is no folder to show it in.
    if (parent.empty() || parent == item) {
      return acl::Reply::error("Path doesn't have a parent: " + text::path_to_utf8(item));
    }
    auto folder = std::find_if(folders.begin(), folders.end(),
                               [&](const auto& known) { return known.first == parent; });
    // Inserting may move the stored folders, so the iterator is taken anew from the insertion.
    if (folder == folders.end()) folder = folders.insert(folders.end(), {parent, {}});
    folder->second.push_back(item);
  }
  // Folders already shown stay shown when a later one fails. An empty list makes no system call
  // and still succeeds.
  for (const auto& [folder, items] : folders) {
    if (auto shown = os_.reveal_items(folder, items); !shown) {
      return acl::Reply::error(shown.error().message);
    }
  }
  return acl::Reply::ok(nullptr);
}

}  // namespace velmora::opener
