// The start-up sequence against the fake backend: the order of what the
// shell does, the set-up hook, and every fatal stop with its report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "context/context_builder.h"
#include "lib/run.h"
#include "platform/fake/fake_backend.h"
#include "shell/assets/embedded_assets.h"
#include "shell/runtime/shell_builder.h"

namespace velmora {
namespace {

using platform::fake::FakeBackend;

// The shell owns the backend and releases it before run_with returns; what
// the test reads afterwards is copied out just before that.
struct Fixture {
  std::unique_ptr<FakeBackend> backend = std::make_unique<FakeBackend>();
  FakeBackend* fake = backend.get();
  std::vector<std::string> journal;
  std::vector<platform::ErrorDialog> dialogs;
  bool main_window_left = false;

  Fixture() {
    fake->fake_os().app_data =
        std::filesystem::temp_directory_path() / "velmora-startup-test" / "local";
    fake->before_destruction = [this](FakeBackend& done) {
      journal = done.journal;
      dialogs = done.fake_os().dialogs_shown;
      main_window_left = done.fake_window("main") != nullptr;
    };
  }
};

ContextBuilder good_context() {
  return [] { return context::build_context(assets::embedded_asset_table()); };
}

std::size_t position(const std::vector<std::string>& journal, std::string_view entry) {
  auto found = std::find(journal.begin(), journal.end(), entry);
  return static_cast<std::size_t>(found - journal.begin());
}

TEST(Startup, OpensTheMainWindowThenRunsTheHookOnceAndEndsCleanly) {
  Fixture f;
  std::vector<std::string> titles_at_close;
  f.fake->after_ready = [&](FakeBackend& backend) {
    auto* window = backend.fake_window("main");
    ASSERT_NE(window, nullptr);
    titles_at_close = window->titles_set;
    EXPECT_EQ(window->attributes().title, "Velmora");
    EXPECT_EQ(window->attributes().width, 1200);
    EXPECT_EQ(window->attributes().height, 800);
    EXPECT_EQ(window->attributes().min_width, 375);
    EXPECT_EQ(window->attributes().min_height, 600);
    EXPECT_TRUE(window->attributes().center);
    ASSERT_TRUE(window->attributes().icon.has_value());
    EXPECT_EQ(window->attributes().icon->pixels.size(), 1024u);
    EXPECT_EQ(window->fake_webview()->url(), context::kAppUrl);
  };
  EXPECT_EQ(run_with(std::move(f.backend), good_context()), std::nullopt);
  // The hook ran once, after the window existed, and set the product name.
  EXPECT_EQ(titles_at_close, std::vector<std::string>{"Velmora"});
  const auto& journal = f.journal;
  EXPECT_LT(position(journal, "initialize"), position(journal, "window:main"));
  EXPECT_LT(position(journal, "window:main"), position(journal, "ready-done"));
  EXPECT_LT(position(journal, "closed:main"), journal.size());
  EXPECT_EQ(journal.back(), "exit-requested");
}

TEST(Startup, EngineEnvironmentFollowsTheConfiguration) {
  Fixture f;
  const auto app_data = *f.fake->fake_os().app_data;  // read before the shell takes the backend
  std::filesystem::remove_all(app_data);
  f.fake->fake_os().language = "de_DE.UTF-8";
  platform::EngineOptions engine;
  f.fake->after_ready = [&](FakeBackend& backend) {
    engine = backend.fake_window("main")->fake_webview()->attributes().engine;
  };
  ASSERT_EQ(run_with(std::move(f.backend), good_context()), std::nullopt);
  EXPECT_EQ(engine.profile_folder, app_data / "com.zorvan.capsule");
  EXPECT_TRUE(std::filesystem::is_directory(app_data / "com.zorvan.capsule"));
  EXPECT_EQ(engine.language, "de-DE");
  EXPECT_FALSE(engine.private_mode);
  EXPECT_EQ(engine.proxy_url, std::nullopt);
  EXPECT_EQ(engine.user_agent, std::nullopt);
}

// What the backend is handed to map, each value as the engine environment
// prescribes it: nothing opens in a new window, window.close drops only the
// web view, both schemes are secure and CORS-enabled, pages post to
// "velmora", and the engine's context menu is shown.
TEST(Startup, WebViewCarriesEveryDecisionTheBackendMaps) {
  Fixture f;
  platform::WebViewAttributes seen;
  f.fake->after_ready = [&](FakeBackend& backend) {
    const auto& attributes = backend.fake_window("main")->fake_webview()->attributes();
    seen.new_window = attributes.new_window;
    seen.page_close = attributes.page_close;
    seen.message_handler = attributes.message_handler;
    seen.engine = attributes.engine;
    for (const auto& scheme : attributes.schemes) {
      seen.schemes.push_back({scheme.name, nullptr, scheme.security});
    }
  };
  ASSERT_EQ(run_with(std::move(f.backend), good_context()), std::nullopt);
  EXPECT_EQ(seen.new_window, platform::NewWindowPolicy::kOpenNothing);
  EXPECT_EQ(seen.page_close, platform::PageClosePolicy::kDropWebView);
  EXPECT_EQ(seen.message_handler, "velmora");
  ASSERT_EQ(seen.schemes.size(), 2u);
  for (const auto& scheme : seen.schemes) {
    EXPECT_TRUE(scheme.security.secure) << scheme.name;
    EXPECT_TRUE(scheme.security.cors_enabled) << scheme.name;
  }
  EXPECT_EQ(seen.schemes[0].name, "velmora");
  EXPECT_EQ(seen.schemes[1].name, "ipc");
  const auto menus =
      std::find_if(seen.engine.settings.begin(), seen.engine.settings.end(), [](const auto& value) {
        return value.setting == platform::EngineSetting::kDefaultContextMenus;
      });
  ASSERT_NE(menus, seen.engine.settings.end());
  EXPECT_TRUE(menus->enabled);
}

// The channel-fetch command through the page bridge exactly as the window
// factory equips the main web view: the gate lets it through and the
// bridge serves it, so it is neither refused nor "not found".
TEST(Startup, ChannelFetchIsServedByThePageBridgeOfTheMainWebView) {
  // A fake backend with the same random source makes the same key.
  auto same_key = runtime::ShellBuilder::create(std::make_unique<FakeBackend>());
  ASSERT_TRUE(same_key.has_value());
  const std::string key = same_key->invoke_key();

  Fixture f;
  std::vector<platform::SchemeResponse> responses;
  f.fake->after_ready = [&](FakeBackend& backend) {
    const auto& attributes = backend.fake_window("main")->fake_webview()->attributes();
    for (const auto& scheme : attributes.schemes) {
      if (scheme.name != "ipc") continue;
      platform::SchemeRequest request;
      request.method = "POST";
      request.uri = "ipc://localhost/plugin%3A__velmora_channel%7Cfetch";
      request.headers = {{"Content-Type", "application/json"},
                         {"x-velmora-invoke-key", key},
                         {"Origin", "https://localhost:47443"},
                         {"x-velmora-callback", "1"},
                         {"x-velmora-error", "2"},
                         {"x-velmora-channel-id", "5"}};
      scheme.handler(std::move(request), [&](platform::SchemeResponse response) {
        responses.push_back(std::move(response));
      });
    }
  };
  ASSERT_EQ(run_with(std::move(f.backend), good_context()), std::nullopt);
  ASSERT_EQ(responses.size(), 1u);
  const std::string body(responses[0].body.begin(), responses[0].body.end());
  EXPECT_EQ(body, R"("no channel data for id 5")");
}

TEST(Startup, InvokeKeyIsTwentyCharactersAndFreshPerBuilder) {
  auto first = runtime::ShellBuilder::create(std::make_unique<FakeBackend>());
  auto second = runtime::ShellBuilder::create(std::make_unique<FakeBackend>());
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(first->invoke_key().size(), 20u);
  auto other_backend = std::make_unique<FakeBackend>();
  other_backend->fake_os().random_source = {7, 1, 200};
  auto third = runtime::ShellBuilder::create(std::move(other_backend));
  ASSERT_TRUE(third.has_value());
  EXPECT_NE(first->invoke_key(), third->invoke_key());
}

// Each start-up failure ends in a report; the process-level tests below
// check that a report becomes exit code 101.
TEST(Startup, FailuresReportWhatFailed) {
  struct Case {
    std::string name;
    std::function<void(FakeBackend&)> arrange;
    std::string report;
  };
  const Case cases[] = {
      {"display", [](FakeBackend& b) { b.fail_initialize = "cannot open the display"; },
       "error while running the application: cannot open the display"},
      {"window", [](FakeBackend& b) { b.fail_create_window = "no engine"; },
       "Failed to setup app: no engine"},
      {"runtime", [](FakeBackend& b) { b.runtime_available = false; },
       "Failed to setup app: runtime error: Could not find the webview runtime, make sure it is "
       "installed"},
      {"title", [](FakeBackend& b) {
         b.after_window_created = [](platform::fake::FakeWindow& w) { w.fail_set_title = "refused"; };
       },
       "Failed to setup app: cannot set the main window's title: refused"},
      {"lookup", [](FakeBackend& b) {
         b.after_window_created = [](platform::fake::FakeWindow& w) { w.close_webview(); };
       },
       "Failed to setup app: no web-view window labelled \"main\""},
  };
  for (const auto& c : cases) {
    Fixture f;
    c.arrange(*f.fake);
    EXPECT_EQ(run_with(std::move(f.backend), good_context()), c.report) << c.name;
  }
}

TEST(Startup, MissingRuntimeShowsTheDialogOnceAndOpensNoWindow) {
  Fixture f;
  f.fake->runtime_available = false;
  ASSERT_NE(run_with(std::move(f.backend), good_context()), std::nullopt);
  ASSERT_EQ(f.dialogs.size(), 1u);
  EXPECT_EQ(f.dialogs[0].title, "Error");
  EXPECT_FALSE(f.main_window_left);
}

TEST(StartupDeathTest, FatalStopWritesOneLineAndExits101) {
  EXPECT_EXIT(fatal_stop("Failed to setup app: no engine"), testing::ExitedWithCode(101),
              "^Failed to setup app: no engine\n$");
}

TEST(StartupDeathTest, FailingContextBuilderEndsAtOnceWithBothReports) {
  auto bad_address = [] {
    return context::build_context(assets::embedded_asset_table(),
                                  {.app_url = "https://exa mple/"});
  };
  EXPECT_EXIT(
      {
        Fixture f;
        (void)run_with(std::move(f.backend), bad_address);
      },
      testing::ExitedWithCode(101), "exa mple.*\n.*generated application context failed");
}

TEST(StartupDeathTest, FailingVersionParseEndsTheSameWay) {
  auto bad_version = [] {
    return context::build_context(assets::embedded_asset_table(), {.version = "1.0"});
  };
  EXPECT_EXIT(
      {
        Fixture f;
        (void)run_with(std::move(f.backend), bad_version);
      },
      testing::ExitedWithCode(101), "1\\.0.*\n.*generated application context failed");
}

}  // namespace
}  // namespace velmora
