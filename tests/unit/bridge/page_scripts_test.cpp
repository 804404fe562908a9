/*
 * Renders the page scripts with a fixed invoke key and checks their text by substring search; no
 * script is run. PageScripts::render takes the key, operating system and address form, and
 * for_webview then adds labels and program modules and returns the ordered list to inject. Scripts
 * for the shell's own world come separately from world_scripts(). The tests index the list through
 * the Script enum, so a change in the injection order has to be made there too.
 */
#include "shell/bridge/page_scripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/bridge/names.h"

namespace velmora::bridge {
namespace {

// Full of punctuation that needs no escaping in a JavaScript string, so the key must appear in the
// script character for character.
constexpr std::string_view kKey = "Kz.4:a+b=c^d!e/f*g?h";

bool contains(std::string_view text, std::string_view piece) {
  return text.find(piece) != std::string_view::npos;
}

using platform::CustomSchemeForm;

// Renders and returns the injected list for a web view labelled main in a window of the same name.
// The checks are EXPECT because GoogleTest's ASSERT macros cannot be used in a function that
// returns a value. The list is returned as a copy and outlives the rendered object.
std::vector<std::string> scripts_for(TargetOs os, std::vector<std::string> modules = {},
                                     CustomSchemeForm form = CustomSchemeForm::kSchemeLocalhost) {
  auto rendered = PageScripts::render(kKey, os, form);
  EXPECT_TRUE(rendered) << rendered.error().message;
  auto scripts = rendered->for_webview("main", "main", modules);
  EXPECT_TRUE(scripts) << scripts.error().message;
  return *scripts;
}

// The script that holds the invoke key: on Linux the one of the shell's own
// script world, on Windows the transport.
std::string key_holding_script(TargetOs os,
                               CustomSchemeForm form = CustomSchemeForm::kSchemeLocalhost) {
  auto rendered = PageScripts::render(kKey, os, form);
  EXPECT_TRUE(rendered) << rendered.error().message;
  // Index 2 is the transport, the same position as kTransport in the enum below.
  if (os == TargetOs::kWindows) return (*rendered->for_webview("main", "main", {}))[2];
  EXPECT_EQ(rendered->world_scripts().size(), 1u);
  return rendered->world_scripts().at(0);
}

// Indexes into the injected list.
enum Script : std::size_t { kLayer, kPresence, kTransport, kMetadata, kCore, kFirstModule };

TEST(PageScripts, InjectionOrderPutsProgramModulesBeforeTheShellsOwn) {
  const auto scripts = scripts_for(TargetOs::kLinux, {"/* opener */", "/* second */"});
  // Five fixed scripts, the two modules passed in and three modules of the shell make ten.
  ASSERT_EQ(scripts.size(), 10u);
  EXPECT_TRUE(contains(scripts[kLayer], "\"velmora-world-request\""));
  EXPECT_TRUE(contains(scripts[kPresence], "__VELMORA_SHELL__"));
  EXPECT_TRUE(contains(scripts[kTransport], "postMessage"));
  EXPECT_TRUE(contains(scripts[kMetadata], "currentWebview"));
  EXPECT_TRUE(contains(scripts[kCore], "transformCallback"));
  EXPECT_EQ(scripts[kFirstModule], "(function () { /* opener */ })();");
  EXPECT_EQ(scripts[kFirstModule + 1], "(function () { /* second */ })();");
  EXPECT_TRUE(contains(scripts[7], "plugins.path"));
  EXPECT_TRUE(contains(scripts[8], names::kEventModuleGlobal));
  EXPECT_TRUE(contains(scripts[9], names::kDragRegionAttribute));
  // Program modules and the shell's own are wrapped alike in a function that is called at once,
  // which keeps their var declarations out of the page's global scope.
  for (std::size_t i = kFirstModule; i < scripts.size(); ++i) {
    EXPECT_TRUE(scripts[i].starts_with("(function () { ")) << i;
    EXPECT_TRUE(scripts[i].ends_with(" })();")) << i;
  }
}

// On Linux the key is in no script of the page's world, only in the shell's
// own world; on Windows, where the engine has no such world, only in the
// transport.
TEST(PageScripts, InvokeKeyAppearsOnlyInTheKeyHolder) {
  for (TargetOs os : {TargetOs::kLinux, TargetOs::kWindows}) {
    const auto scripts = scripts_for(os);
    for (std::size_t i = 0; i < scripts.size(); ++i) {
      // The expected value is true for one position only, the transport on Windows. On Linux it is
      // false for the whole list.
      EXPECT_EQ(contains(scripts[i], kKey), os == TargetOs::kWindows && i == kTransport) << i;
    }
    EXPECT_TRUE(contains(key_holding_script(os), "var invokeKey = \"Kz.4:a+b=c^d!e/f*g?h\";"));
  }
  // Uses the other address form than the helper's default, so the empty world list is checked for
  // that form as well.
  auto windows =
      PageScripts::render(kKey, TargetOs::kWindows, CustomSchemeForm::kHttpLocalhostHost);
  ASSERT_TRUE(windows);
  EXPECT_TRUE(windows->world_scripts().empty());
}

TEST(PageScripts, NoPlaceholderIsLeft) {
  for (TargetOs os : {TargetOs::kLinux, TargetOs::kWindows}) {
    for (const std::string& script : scripts_for(os)) {
      EXPECT_FALSE(contains(script, "__TEMPLATE_")) << script;
    }
    // On Linux this script is not in the injected list, so the loop above does not reach it.
    EXPECT_FALSE(contains(key_holding_script(os), "__TEMPLATE_"));
  }
}

// What must differ between the systems: a piece of the layer script and the separator lines of the
// path script. The record spans two lines, so its line break and indentation are part of the
// match.
struct OsCase {
  TargetOs os;
  std::string_view layer_call;
  std::string_view path_record;
};

TEST(PageScripts, OperatingSystemPicksLayerAndPathPunctuation) {
  const std::vector<OsCase> cases = {
      {TargetOs::kLinux, R"("velmora-world-request")", R"(sep: "/",
  delimiter: ":",)"},
      {TargetOs::kWindows, "window.chrome.webview", R"(sep: "\\",
  delimiter: ";",)"},
  };
  for (const OsCase& c : cases) {
    const auto scripts = scripts_for(c.os);
    EXPECT_TRUE(contains(scripts[kLayer], c.layer_call));
    // No modules were passed, so the path script is at kFirstModule. The doubled backslash
    // expected for Windows is script source and stands for a single one at run time.
    EXPECT_TRUE(contains(scripts[kFirstModule], c.path_record)) << scripts[kFirstModule];
  }
}

struct FormCase {
  TargetOs os;
  CustomSchemeForm form;
  // Includes the quotes and the semicolon, so the match covers the whole value and not just its
  // beginning.
  std::string_view form_literal;
};

// The address form is the host's, whatever the operating system: the
// scripts carry no OS name.
TEST(PageScripts, CustomSchemeFormComesFromTheHost) {
  const std::vector<FormCase> cases = {
      {TargetOs::kLinux, CustomSchemeForm::kSchemeLocalhost, R"("scheme-localhost";)"},
      {TargetOs::kLinux, CustomSchemeForm::kHttpLocalhostHost, R"("http-localhost";)"},
      {TargetOs::kWindows, CustomSchemeForm::kSchemeLocalhost, R"("scheme-localhost";)"},
      {TargetOs::kWindows, CustomSchemeForm::kHttpLocalhostHost, R"("http-localhost";)"},
  };
  for (const FormCase& c : cases) {
    const auto scripts = scripts_for(c.os, {}, c.form);
    const std::string assignment = "var schemeForm = " + std::string(c.form_literal);
    const std::string holder = key_holding_script(c.os, c.form);
    EXPECT_TRUE(contains(holder, assignment)) << c.form_literal;
    EXPECT_TRUE(contains(scripts[kCore], assignment)) << c.form_literal;
    // Both quote styles are searched, since either could spell an OS name in a script. On Windows
    // the holder is the transport itself, so it is looked at twice.
    for (const std::string& script : {scripts[kTransport], scripts[kCore], holder}) {
      EXPECT_FALSE(contains(script, "'windows'") || contains(script, "\"windows\""));
      EXPECT_FALSE(contains(script, "'linux'") || contains(script, "\"linux\""));
    }
  }
}

TEST(PageScripts, MetadataWritesLabelsAsJsonStrings) {
  auto rendered = PageScripts::render(kKey, TargetOs::kLinux, CustomSchemeForm::kSchemeLocalhost);
  ASSERT_TRUE(rendered);
  auto scripts = rendered->for_webview("win \"1\"", "view\u2028", {});
  ASSERT_TRUE(scripts);
  EXPECT_TRUE(contains((*scripts)[kMetadata], R"(currentWindow: { label: "win \"1\"" })"));
  EXPECT_TRUE(contains((*scripts)[kMetadata], R"(currentWebview: { label: "view\u2028" })"));
}

// The host and the scripts must agree on every page-visible name.
TEST(PageScripts, ScriptsUseTheHostsNames) {
  const auto scripts = scripts_for(TargetOs::kLinux);
  const std::string holder = key_holding_script(TargetOs::kLinux);
  // These names are looked for in the world script because on Linux that is the one holding the
  // key.
  for (std::string_view name :
       {names::kCallbackHeader, names::kErrorHeader, names::kInvokeKeyHeader,
        names::kResponseStatusHeader, names::kInvokeKeyField, names::kChannelFetchCommand,
        names::kMessageHandler, names::kWorldRequestEvent, names::kWorldAnswerEvent,
        names::kWorldReplyEvent}) {
    EXPECT_TRUE(contains(holder, name)) << name;
  }
  // The request and reply events are expected here and in the holder, since both ends of an
  // exchange must use the same event name.
  for (std::string_view name : {names::kSerializeHook, names::kBridgeObject,
                                names::kWorldRequestEvent, names::kWorldReplyEvent}) {
    EXPECT_TRUE(contains(scripts[kTransport], name)) << name;
  }
  EXPECT_TRUE(contains(scripts[kLayer], names::kWorldRequestEvent));
  EXPECT_TRUE(contains(scripts[kLayer], names::kWorldAnswerEvent));
  EXPECT_TRUE(contains(scripts[kPresence], names::kBridgeObject));
  EXPECT_TRUE(contains(scripts[kPresence], names::kShellPresenceFlag));
  EXPECT_TRUE(contains(scripts[kCore], names::kPatternRecord));
  EXPECT_TRUE(contains(scripts[kCore], names::kListenersFunction));
  EXPECT_TRUE(contains(scripts[kCore], names::kListenersObject));
  // Without program modules the event module follows the path script directly, at position 6
  // instead of the 8 seen in the order test.
  EXPECT_TRUE(contains(scripts[kFirstModule + 1], names::kListenersObject));
}

}  // namespace
}  // namespace velmora::bridge
