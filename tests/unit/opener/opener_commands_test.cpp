// The link-opening commands behind the request gate, with a test grant set
// (the program itself grants none of them).
#include "opener/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "opener/scope.h"
#include "permissions/catalogue.h"
#include "platform/fake/fake_backend.h"
#include "shell/acl/request_gate.h"
#include "shell/scheme_names.h"
#include "support/text/path_text.h"

namespace velmora::acl {
// Failures show the reply's kind and value.
void PrintTo(const Reply& reply, std::ostream* out) {
  *out << (reply.kind == ReplyKind::kOk ? "ok " : "error ");
  // The value is a variant, so std::get_if yields null when the reply holds something other than
  // JSON; then only the kind is printed.
  if (const auto* json = std::get_if<nlohmann::json>(&reply.value)) *out << json->dump();
}
}  // namespace velmora::acl

namespace velmora::opener {
namespace {

using Json = nlohmann::json;

// Scope ids tie a grant to its scope: local_grant stores the number in the grant, and test_grants
// files the scope under the same number in command_scopes. The two must differ, or URLs and paths
// would share one scope.
constexpr std::uint64_t kUrlScope = 1;
constexpr std::uint64_t kPathScope = 2;

// The values of the "allow-default-urls" permission.
std::vector<Json> default_urls() {
  // Each inner list becomes a one-member JSON object such as {"url":"mailto:*"}, because the
  // library reads a list of pairs that start with a text as an object. No entry has an "app"
  // member, so these URLs open only when the request names no program.
  return {{{"url", "mailto:*"}}, {{"url", "tel:*"}}, {{"url", "http://*"}}, {{"url", "https://*"}}};
}

// Builds a grant for windows of any label, which covers the "main" label that call() sends. An
// empty scope id gives the command no scope of its own, as for reveal_item_in_dir; an id must also
// have an entry in command_scopes.
acl::ResolvedCommand local_grant(std::optional<std::uint64_t> scope_id) {
  acl::ResolvedCommand grant;
  grant.windows.emplace_back("*");
  grant.scope_id = scope_id;
  return grant;
}

// The path scope of the tests, in the path form of the system they run on:
// a home folder except its secrets, and a shared folder for one program.
#ifdef _WIN32
constexpr const char* kHomeFolders = "C:\\Users\\user\\*";
constexpr const char* kSharedFolder = "D:\\shared\\*";
constexpr const char* kSecrets = "C:\\Users\\user\\secret*";
#else
constexpr const char* kHomeFolders = "/home/user/*";
constexpr const char* kSharedFolder = "/srv/shared/*";
// The star has to match across separators: /home/user/secret/key is refused only because "secret*"
// also covers the "/key" after it.
constexpr const char* kSecrets = "/home/user/secret*";
#endif

// open_url with the default scope, open_path with a home-folder scope,
// reveal_item_in_dir without scope; the global scope denies one host.
acl::GrantSet test_grants(std::vector<Json> global_denied = {}) {
  // The keys must be spelled exactly as call() builds them, "plugin:opener|" and then the command
  // name, or a request would find no grant.
  acl::GrantSet grants;
  grants.allowed_commands["plugin:opener|open_url"] = {local_grant(kUrlScope)};
  grants.allowed_commands["plugin:opener|open_path"] = {local_grant(kPathScope)};
  grants.allowed_commands["plugin:opener|reveal_item_in_dir"] = {local_grant(std::nullopt)};
  // Granted although the module has no such command, so that a request passes the grant check and
  // the module's own "not found" answer can be tested.
  grants.allowed_commands["plugin:opener|open_everything"] = {local_grant(std::nullopt)};
  // A scope is a pair of lists, the allowed values first and the denied ones second. Here nothing
  // is denied.
  grants.command_scopes[kUrlScope] = {default_urls(), {}};
  // The home entry has no "app" and so accepts only requests without a program, while the shared
  // entry accepts only "viewer". The secrets lie inside the home pattern, so they stay closed only
  // because a denial outranks an allowed entry.
  grants.command_scopes[kPathScope] = {
      {{{"path", kHomeFolders}}, {{"path", kSharedFolder}, {"app", "viewer"}}},
      {{{"path", kSecrets}}}};
  // The global scope allows nothing by itself; it only adds denials, which apply on top of the
  // scope of the command.
  grants.global_scopes["opener"] = {{}, std::move(global_denied)};
  return grants;
}

// Sends requests through a real gate to the opener module, with a fake system that records what
// would have been opened. Member order matters: gate_ is built from the three members declared
// before it, and os_ comes first so that it is destroyed after the module that was given it.
// Derived fixtures change only the grants.
class OpenerCommandsTest : public ::testing::Test {
 protected:
  // The grants are a parameter because the authority takes them over while the members are being
  // built; a derived fixture could not put other grants in place from its own constructor body.
  explicit OpenerCommandsTest(acl::GrantSet grants = test_grants())
      : authority_(acl::AccessAuthority(permissions::build_catalogue(), std::move(grants))),
        gate_(authority_, modules_, app_commands_,
              acl::OriginRules{platform::CustomSchemeForm::kSchemeLocalhost,
                               std::string(shell::kAppLocalScheme),
                               {std::string(shell::kAppLocalScheme)}}) {
    // The module joins the registry after the gate was built from it, but before any request is
    // judged. EXPECT is used because the ASSERT macros return from the function, which a
    // constructor does not permit.
    EXPECT_TRUE(modules_.add("opener", std::make_shared<OpenerCommands>(os_)));
  }

  // The reply the local start page gets for `command` with `args`.
  acl::Reply call(std::string_view command, Json args) {
    // The address has to fit the origin rules given to gate_ in the constructor, since the grants
    // here are meant for the local page.
    auto page = url::parse("velmora://localhost/index.html");
    EXPECT_TRUE(page);
    // The callback writes to this local by reference, so the gate must answer before judge()
    // returns. An answer that comes later counts as missing.
    std::optional<acl::Reply> answered;
    gate_.judge(
        {"plugin:opener|" + std::string(command), "main", "main", *page, std::move(args), {}},
        [&](acl::Reply reply) {
          EXPECT_FALSE(answered) << command << " was answered twice";
          answered = std::move(reply);
        });
    EXPECT_TRUE(answered) << command << " was not answered";
    // A missing answer becomes an error reply that no test expects, so the caller's comparison
    // fails instead of reading an empty optional.
    return answered.value_or(acl::Reply::error("(no reply)"));
  }

  platform::fake::FakeOs os_;

 private:
  acl::SharedAuthority authority_;
  acl::ModuleRegistry modules_;
  acl::NoAppCommands app_commands_;
  acl::RequestGate gate_;
};

// A command that succeeds without a result answers with JSON null, so success is compared with
// this one value.
const acl::Reply kDone = acl::Reply::ok(nullptr);

struct OpenCase {
  // Kept as plain JSON rather than as a URL or path, so that a case can also send malformed
  // arguments, such as an array or a number.
  Json args;
  acl::Reply reply;
};

TEST_F(OpenerCommandsTest, OpenUrlWithTheDefaultScope) {
  const std::vector<OpenCase> cases = {
      {{{"url", "mailto:someone@example.com"}}, kDone},
      {{{"url", "tel:+4930123456"}}, kDone},
      {{{"url", "https://example.com/a/b/c?d=e#f"}}, kDone},
      {{{"url", "http://example.com"}}, kDone},
      {{{"url", "https://example.com/"}, {"with", nullptr}}, kDone},
      {{{"url", "ftp://example.com/file.txt"}},
       acl::Reply::error("Not allowed to open url ftp://example.com/file.txt")},
      {{{"url", "file:///etc/passwd"}},
       acl::Reply::error("Not allowed to open url file:///etc/passwd")},
      {{{"url", "HTTPS://example.com/"}},
       acl::Reply::error("Not allowed to open url HTTPS://example.com/")},
      {{{"url", "https://example.com/"}, {"with", "firefox"}},
       acl::Reply::error("Not allowed to open url https://example.com/ with firefox")},
      {{{"url", 5}},
       acl::Reply::error("invalid arguments for command open_url: \"url\" must be a text")},
      {Json::array(),
       acl::Reply::error("invalid arguments for command open_url: expected a JSON object")},
      {{{"url", "https://example.com/"}, {"with", 1}},
       acl::Reply::error("invalid arguments for command open_url: \"with\" must be a text")},
  };
  for (const OpenCase& c : cases) EXPECT_EQ(call("open_url", c.args), c.reply) << c.args;
  // Holds exactly the five accepted URLs, unchanged and in request order; a refused request that
  // still reached the system would show up here as an extra entry.
  EXPECT_EQ(os_.opened, (std::vector<std::string>{
                            "url:mailto:someone@example.com with:", "url:tel:+4930123456 with:",
                            "url:https://example.com/a/b/c?d=e#f with:",
                            "url:http://example.com with:", "url:https://example.com/ with:"}));
}

TEST_F(OpenerCommandsTest, OpenPathDenialWins) {
#ifdef _WIN32
  // Drive letters, either slash on the way in and backslashes on the way out.
  const std::vector<OpenCase> cases = {
      {{{"path", "C:\\Users\\user\\notes.txt"}}, kDone},
      {{{"path", "C:/Users/user/docs/../report.pdf"}}, kDone},
      {{{"path", "C:\\Users\\user\\secret\\key"}},
       acl::Reply::error("Not allowed to open path C:\\Users\\user\\secret\\key")},
      {{{"path", "C:/Users/user/secret/key"}},
       acl::Reply::error("Not allowed to open path C:/Users/user/secret/key")},
      // Windows takes a name in any ASCII case as the same file.
      {{{"path", "C:\\Users\\user\\SECRET\\key"}},
       acl::Reply::error("Not allowed to open path C:\\Users\\user\\SECRET\\key")},
      {{{"path", "c:\\users\\USER\\notes.txt"}}, kDone},
      {{{"path", "C:\\Users\\user\\..\\..\\Windows\\win.ini"}},
       acl::Reply::error("Not allowed to open path C:\\Users\\user\\..\\..\\Windows\\win.ini")},
      {{{"path", "D:\\shared\\a.png"}},
       acl::Reply::error("Not allowed to open path D:\\shared\\a.png")},
      {{{"path", "D:\\shared\\a.png"}, {"with", "viewer"}}, kDone},
      {{{"path", "D:\\shared\\a.png"}, {"with", "editor"}},
       acl::Reply::error("Not allowed to open path D:\\shared\\a.png with editor")},
  };
  const std::vector<std::string> opened = {
      "path:C:\\Users\\user\\notes.txt with:", "path:C:\\Users\\user\\report.pdf with:",
      "path:c:\\users\\USER\\notes.txt with:", "path:D:\\shared\\a.png with:viewer"};
#else
  // The path is resolved before it is matched: /home/user/../../etc/passwd begins like a home path
  // but becomes /etc/passwd, which no entry allows. The refusal still quotes the path as it was
  // sent. The shared picture opens only with "viewer"; without a program or with "editor" it is
  // refused.
  const std::vector<OpenCase> cases = {
      {{{"path", "/home/user/notes.txt"}}, kDone},
      {{{"path", "/home/user/docs/../report.pdf"}}, kDone},
      {{{"path", "/home/user/secret/key"}},
       acl::Reply::error("Not allowed to open path /home/user/secret/key")},
      {{{"path", "/home/user/../../etc/passwd"}},
       acl::Reply::error("Not allowed to open path /home/user/../../etc/passwd")},
      {{{"path", "/srv/shared/a.png"}},
       acl::Reply::error("Not allowed to open path /srv/shared/a.png")},
      {{{"path", "/srv/shared/a.png"}, {"with", "viewer"}}, kDone},
      {{{"path", "/srv/shared/a.png"}, {"with", "editor"}},
       acl::Reply::error("Not allowed to open path /srv/shared/a.png with editor")},
  };
  const std::vector<std::string> opened = {
      "path:/home/user/notes.txt with:", "path:/home/user/report.pdf with:",
      "path:/srv/shared/a.png with:viewer"};
#endif
  for (const OpenCase& c : cases) EXPECT_EQ(call("open_path", c.args), c.reply) << c.args;
  // What is opened is the path that was checked.
  EXPECT_EQ(os_.opened, opened);
}

#ifndef _WIN32
// (Not on Windows: the C++ library of the Windows build neither creates nor
// follows symbolic links or junctions, so there a path is judged as written.)
// A temporary tree with symbolic links, of which only home/* is in scope:
//   home/notes.txt
//   home/docs -> elsewhere/inner     (leads out of the scope)
//   elsewhere/secret.txt, elsewhere/inner/file.txt
//   outside -> home                  (leads into the scope)
class SymlinkedFolders : public OpenerCommandsTest {
 protected:
  // Delegates so that the tree exists before the base fixture is built: the base needs grants that
  // contain the root, and root_ itself is initialised only after the base.
  SymlinkedFolders() : SymlinkedFolders(make_tree()) {}
  ~SymlinkedFolders() override { std::filesystem::remove_all(root_); }

  std::string at(const std::string& relative) const { return root_.string() + "/" + relative; }

 private:
  // The base is initialised before root_, so home_scope still reads `root` before it is moved
  // from.
  explicit SymlinkedFolders(std::filesystem::path root)
      : OpenerCommandsTest(home_scope(root)), root_(std::move(root)) {}

  static std::filesystem::path make_tree() {
    // The temporary folder may itself be reached through a link. Resolving it here keeps the scope
    // pattern and the expected texts equal to the resolved paths that the command works with.
    const auto root = std::filesystem::weakly_canonical(
        std::filesystem::temp_directory_path() /
        ("velmora-scope-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())));
    // The seed can repeat between runs, so a tree left behind by an earlier run is removed before
    // the new one is made.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "home");
    std::filesystem::create_directories(root / "elsewhere" / "inner");
    for (const char* name :
         {"home/notes.txt", "elsewhere/secret.txt", "elsewhere/inner/file.txt"}) {
      std::ofstream(root / name) << "x";
    }
    // The first argument is the target and the second the link to create. The targets are
    // absolute, so they do not depend on where the link lies.
    std::filesystem::create_directory_symlink(root / "elsewhere" / "inner", root / "home" / "docs");
    std::filesystem::create_directory_symlink(root / "home", root / "outside");
    return root;
  }

  static acl::GrantSet home_scope(const std::filesystem::path& root) {
    acl::GrantSet grants = test_grants();
    grants.command_scopes[kPathScope] = {{{{"path", (root / "home").string() + "/*"}}}, {}};
    return grants;
  }

  std::filesystem::path root_;
};

// Links are followed before ".." is applied: home/docs/../secret.txt goes to elsewhere/inner, then
// up to elsewhere, and ends at elsewhere/secret.txt, outside the scope. The same holds past a
// folder that does not exist, as in home/docs/missing/../../secret.txt. In the other direction,
// outside/new.txt resolves to home/new.txt and is accepted although no such file exists.
TEST_F(SymlinkedFolders, ScopeJudgesTheResolvedPathAndThatIsOpened) {
  const std::vector<OpenCase> cases = {
      // Lexically home/secret.txt, but ".." leaves the linked folder.
      {{{"path", at("home/docs/../secret.txt")}},
       acl::Reply::error("Not allowed to open path " + at("home/docs/../secret.txt"))},
      {{{"path", at("home/docs/file.txt")}},
       acl::Reply::error("Not allowed to open path " + at("home/docs/file.txt"))},
      {{{"path", at("home/docs/missing/../../secret.txt")}},
       acl::Reply::error("Not allowed to open path " + at("home/docs/missing/../../secret.txt"))},
      {{{"path", at("home/./notes.txt")}}, kDone},
      {{{"path", at("elsewhere/../home/notes.txt")}}, kDone},
      {{{"path", at("outside/notes.txt")}}, kDone},
      {{{"path", at("outside/new.txt")}}, kDone},
  };
  for (const OpenCase& c : cases) EXPECT_EQ(call("open_path", c.args), c.reply) << c.args;
  // Three different spellings of notes.txt arrive as the same resolved path, so what the system
  // gets is not the text of the request.
  EXPECT_EQ(
      os_.opened,
      (std::vector<std::string>{
          "path:" + at("home/notes.txt") + " with:", "path:" + at("home/notes.txt") + " with:",
          "path:" + at("home/notes.txt") + " with:", "path:" + at("home/new.txt") + " with:"}));
}
#endif

TEST_F(OpenerCommandsTest, GrantedCommandTheModuleDoesNotHaveIsNotFound) {
  EXPECT_EQ(call("open_everything", Json::object()),
            acl::Reply::error("Command open_everything not found"));
}

class GlobalDenials : public OpenerCommandsTest {
 protected:
  // The command scope still allows every https address, so a refusal of this host can come only
  // from the global denial.
  GlobalDenials() : OpenerCommandsTest(test_grants({{{"url", "https://blocked.example/*"}}})) {}
};

TEST_F(GlobalDenials, GlobalScopeDenialRefusesWhatTheCommandScopeAllows) {
  EXPECT_EQ(call("open_url", {{"url", "https://blocked.example/x"}}),
            acl::Reply::error("Not allowed to open url https://blocked.example/x"));
  // Another host still opens, which shows that the denial adds to the command scope and does not
  // replace it.
  EXPECT_EQ(call("open_url", {{"url", "https://open.example/x"}}), kDone);
}

class BrokenScope : public OpenerCommandsTest {
 protected:
  // The unreadable value stands in the denied list of the global scope, while the command scope
  // itself is well formed.
  BrokenScope() : OpenerCommandsTest(test_grants({{{"host", "example.com"}}})) {}
};

// The URL alone would be allowed. Skipping a denial that cannot be read would open it, so the
// whole request has to fail and nothing may reach the system.
TEST_F(BrokenScope, ValueOfNeitherFormIsAnError) {
  EXPECT_EQ(call("open_url", {{"url", "https://example.com/"}}),
            acl::Reply::error("the scope value {\"host\":\"example.com\"} is neither a URL entry "
                              "({\"url\": ...}) nor a path entry ({\"path\": ...})"));
  EXPECT_TRUE(os_.opened.empty());
}

// Items given as UTF-8 texts with "/" (which Windows takes too), shown in
// the system's own form; one folder name is not ASCII.
TEST_F(OpenerCommandsTest, RevealGroupsItemsByFolder) {
  // Resolved up front because the expected texts are built from this root and must equal the
  // resolved paths that the command reports.
  const auto root = std::filesystem::weakly_canonical(
      std::filesystem::temp_directory_path() /
      ("velmora-reveal-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())));
  const auto at = [&](std::string_view relative) {
    // make_preferred returns a reference to the temporary path, but the lambda's deduced return
    // type is a value, so the caller gets its own copy.
    return (root / text::path_from_utf8(relative)).make_preferred();
  };
  std::filesystem::create_directories(at("a"));
  std::filesystem::create_directories(at("b\u00fccher"));
  // The files have to exist, since revealing a missing item is an error.
  for (const char* name : {"a/1", "a/2", "b\u00fccher/3"}) std::ofstream(at(name)) << "x";
  const auto shown = [&](std::string_view relative) { return text::path_to_utf8(at(relative)); };
  const std::string a = shown("a");
  const std::string b = shown("b\u00fccher");

  // a/../a/2 must be normalised before grouping, otherwise it would not join a/1 under the folder
  // a.
  EXPECT_EQ(call("reveal_item_in_dir", {{"paths", {a + "/1", b + "/./3", a + "/../a/2"}}}), kDone);
  // Three items give two calls, one for each folder, each with the folder first and then its items
  // in request order.
  EXPECT_EQ(os_.opened,
            (std::vector<std::string>{"reveal:" + a + " " + shown("a/1") + " " + shown("a/2"),
                                      "reveal:" + b + " " + shown("b\u00fccher/3")}));
  std::filesystem::remove_all(root);
}

// An item needs a parent folder to be shown in, so a root is refused. The check uses the resolved
// path: /home/.. becomes "/", and the message shows that form, whereas open_path quotes the
// request.
TEST_F(OpenerCommandsTest, RevealFailures) {
  const std::vector<OpenCase> cases = {
#ifdef _WIN32
      {{{"paths", {"C:\\"}}}, acl::Reply::error("Path doesn't have a parent: C:\\")},
      {{{"paths", {"C:/"}}}, acl::Reply::error("Path doesn't have a parent: C:\\")},
      {{{"paths", {"C:\\Windows\\.."}}}, acl::Reply::error("Path doesn't have a parent: C:\\")},
      {{{"paths", {"C:\\no\\such\\velmora\\item"}}},
       acl::Reply::error("No such file or directory")},
#else
      {{{"paths", {"/"}}}, acl::Reply::error("Path doesn't have a parent: /")},
      {{{"paths", {"/home/.."}}}, acl::Reply::error("Path doesn't have a parent: /")},
      {{{"paths", {"/no/such/velmora/item"}}}, acl::Reply::error("No such file or directory")},
#endif
      {{{"paths", "/tmp"}},
       acl::Reply::error(
           "invalid arguments for command reveal_item_in_dir: \"paths\" must be a list")},
      {{{"paths", {1}}},
       acl::Reply::error("invalid arguments for command reveal_item_in_dir: every entry of "
                         "\"paths\" must be a text")},
  };
  for (const OpenCase& c : cases) EXPECT_EQ(call("reveal_item_in_dir", c.args), c.reply) << c.args;
  EXPECT_TRUE(os_.opened.empty());
}

struct ProgramCase {
  ProgramConstraint constraint;
  std::optional<std::string> program;
  bool accepted;
};

// An empty constraint accepts only a request without a program, true accepts any program or none,
// and false accepts neither. A text accepts exactly that name, letter case included, and refuses a
// request that names no program.
TEST(ProgramConstraint, AcceptsByForm) {
  const std::vector<ProgramCase> cases = {
      {{}, std::nullopt, true},           {{}, "firefox", false},
      {{true}, std::nullopt, true},       {{true}, "firefox", true},
      {{false}, std::nullopt, false},     {{false}, "firefox", false},
      {{"firefox"}, "firefox", true},     {{"firefox"}, "Firefox", false},
      {{"firefox"}, std::nullopt, false},
  };
  for (const ProgramCase& c : cases) {
    EXPECT_EQ(c.constraint.accepts(c.program), c.accepted)
        << c.constraint.rule.index() << " " << c.program.value_or("(none)");
  }
}

TEST(ReadScope, ProgramConstraintMustBeBooleanOrText) {
  auto scope = read_scope({{{{"url", "https://*"}, {"app", 3}}}, {}});
  // ASSERT, because the error may be read only when the result holds one.
  ASSERT_FALSE(scope);
  // JSON objects keep their members sorted by key, so the message shows "app" before "url"
  // although the entry was written the other way round.
  EXPECT_EQ(scope.error().message,
            "the scope entry {\"app\":3,\"url\":\"https://*\"} has an \"app\" member that is "
            "neither a boolean nor a text");
  // An entry must be either a URL or a path, not both.
  EXPECT_FALSE(read_scope({{{{"url", "a"}, {"path", "b"}}}, {}}));
  // The bad entry is in the second list, so denied values are checked as strictly as allowed ones.
  EXPECT_FALSE(read_scope({{}, {{{"url", 1}}}}));
}

}  // namespace
}  // namespace velmora::opener
