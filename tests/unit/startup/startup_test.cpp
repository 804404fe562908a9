// The start-up sequence against the fake backend: the order of what the
// shell does, the set-up hook, and every fatal stop with its report.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "shell/runtime/freed_memory_release.h"
#include "shell/runtime/shell_builder.h"
#include "startup_fixture.h"

namespace velmora {
namespace {

using startup_testing::FakeBackend;
using startup_testing::Fixture;
using startup_testing::good_context;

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
  // Closing the last window raised an exit request, which the program
  // left uncancelled, so the loop ended there.
  EXPECT_LT(position(journal, "closed:main"), journal.size());
  const std::vector<std::string> ending(journal.end() - 2, journal.end());
  EXPECT_EQ(ending, (std::vector<std::string>{"closed:main", "loop-ended"}));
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
  // The argument text allows autoplay, so engines without one are told so.
  EXPECT_EQ(engine.autoplay, platform::AutoplayPolicy::kAllow);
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
      seen.schemes.push_back({scheme.name, nullptr, scheme.security, scheme.origin});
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
  // The fake engine serves custom schemes under their own name.
  EXPECT_EQ(seen.schemes[0].origin, "velmora://localhost");
  EXPECT_EQ(seen.schemes[1].origin, "ipc://localhost");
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
  // Z85 of these bytes is "HelloWorld0000000000" (see the key's test below).
  Fixture f;
  f.fake->fake_os().random_source = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B,
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  const std::string key = "HelloWorld0000000000";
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

// An engine that routes custom schemes by address is handed each scheme's
// http-form origin; the page bridge's is plain http, as its scripts use.
TEST(Startup, SchemesCarryTheirOriginInTheEnginesForm) {
  Fixture f;
  f.fake->scheme_form = platform::CustomSchemeForm::kHttpLocalhostHost;
  std::vector<std::string> origins;
  f.fake->after_ready = [&](FakeBackend& backend) {
    for (const auto& scheme : backend.fake_window("main")->fake_webview()->attributes().schemes) {
      origins.push_back(scheme.name + " " + scheme.origin);
    }
  };
  ASSERT_EQ(run_with(std::move(f.backend), good_context()), std::nullopt);
  EXPECT_EQ(origins, (std::vector<std::string>{"velmora http://velmora.localhost",
                                               "ipc http://ipc.localhost"}));
}

// Large page requests leave freed buffers in the C library's heap: a second
// after the first large one (64 KiB or more, over either transport) the
// shell asks the system to take free memory back, once however many large
// requests came meanwhile; small requests ask for nothing.
TEST(Startup, LargePageRequestsReleaseFreedMemoryOnceASecondLater) {
  Fixture f;
  std::vector<std::chrono::milliseconds> delays_after_small, delays_after_first_large,
      delays_after_burst;
  int releases_after_burst = -1, releases_after_second_burst = -1;
  f.fake->after_ready = [&](FakeBackend& backend) {
    const auto& attributes = backend.fake_window("main")->fake_webview()->attributes();
    const auto ipc = std::find_if(attributes.schemes.begin(), attributes.schemes.end(),
                                  [](const auto& scheme) { return scheme.name == "ipc"; });
    ASSERT_NE(ipc, attributes.schemes.end());
    auto post = [&](std::size_t bytes) {
      platform::SchemeRequest request;
      request.method = "POST";
      request.uri = "ipc://localhost/greet";
      request.headers = {{"Content-Type", "application/octet-stream"}};
      request.body.assign(bytes, 0x2A);
      ipc->handler(std::move(request), [](const platform::SchemeResponse&) {});
    };
    auto message = [&](std::size_t bytes) {
      platform::PostedMessage posted;
      posted.text = std::string(bytes, ' ');
      posted.source_url = "https://localhost:47443/";
      posted.respond = [](const platform::MessageAnswer&) {};
      attributes.on_message(std::move(posted));
    };
    post(1024);
    message(65535);
    delays_after_small = backend.later_delays;
    post(65536);
    delays_after_first_large = backend.later_delays;
    post(1 << 20);
    message(65536);
    delays_after_burst = backend.later_delays;
    backend.run_later_tasks();
    releases_after_burst = backend.fake_os().memory_releases;
    message(1 << 20);
    backend.run_later_tasks();
    releases_after_second_burst = backend.fake_os().memory_releases;
  };
  ASSERT_EQ(run_with(std::move(f.backend), good_context()), std::nullopt);
  EXPECT_TRUE(delays_after_small.empty());
  EXPECT_EQ(delays_after_first_large.size(), 1u);
  EXPECT_EQ(delays_after_burst, std::vector<std::chrono::milliseconds>{std::chrono::seconds(1)});
  EXPECT_EQ(releases_after_burst, 1);
  EXPECT_EQ(releases_after_second_burst, 2);
}

// A release that falls due after the shell is gone does nothing.
TEST(FreedMemoryRelease, TaskOutlivingItsOwnerDoesNothing) {
  std::function<void()> scheduled;
  int releases = 0;
  {
    runtime::FreedMemoryRelease release(
        [&](std::chrono::milliseconds, std::function<void()> task) { scheduled = std::move(task); },
        [&] { ++releases; });
    release.request_handled(1 << 20);
  }
  ASSERT_TRUE(scheduled);
  scheduled();
  EXPECT_EQ(releases, 0);
}

// The key is 16 bytes of the system's random source as Z85 text. Z85's own
// example: the bytes 86 4F D2 6F B5 59 F7 5B read "HelloWorld", four zero
// bytes read "00000".
TEST(Startup, InvokeKeyIsTheZ85TextOfSixteenBytesFromTheRandomSource) {
  auto backend = std::make_unique<FakeBackend>();
  backend->fake_os().random_source = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  auto builder = runtime::ShellBuilder::create(std::move(backend));
  ASSERT_TRUE(builder.has_value());
  EXPECT_EQ(builder->invoke_key(), "HelloWorld0000000000");
}

// Every builder draws its own key: two builders whose sources behave alike
// (each gives the bytes no source gave before) get different keys.
TEST(Startup, InvokeKeyIsFreshPerBuilder) {
  auto first = runtime::ShellBuilder::create(std::make_unique<FakeBackend>());
  auto second = runtime::ShellBuilder::create(std::make_unique<FakeBackend>());
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(first->invoke_key().size(), 20u);
  EXPECT_EQ(second->invoke_key().size(), 20u);
  EXPECT_NE(first->invoke_key(), second->invoke_key());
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
      {"random source", [](FakeBackend& b) { b.fake_os().fail_random = true; },
       "error while running the application: cannot make the invoke key: the random source is "
       "unavailable"},
      {"display", [](FakeBackend& b) { b.fail_initialize = "cannot open the display"; },
       "error while running the application: cannot open the display"},
      {"window", [](FakeBackend& b) { b.fail_create_window = "no engine"; },
       "Failed to setup app: no engine"},
      {"read-only profile folder",
       [](FakeBackend& b) { b.fake_os().unwritable_folder_text = "Read-only file system"; },
       "Failed to setup app: cannot write to the profile folder " +
           (std::filesystem::temp_directory_path() / "velmora-startup-test" / "local" /
            "com.zorvan.capsule")
               .string() +
           ": Read-only file system"},
      {"runtime", [](FakeBackend& b) { b.runtime_available = false; },
       "Failed to setup app: runtime error: Could not find the webview runtime, make sure it is "
       "installed"},
      {"title",
       [](FakeBackend& b) {
         b.after_window_created = [](platform::fake::FakeWindow& w) {
           w.fail_set_title = "refused";
         };
       },
       "Failed to setup app: cannot set the main window's title: refused"},
      {"lookup",
       [](FakeBackend& b) {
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

// The user closes the window before its web view is ready: the normal end,
// without the set-up hook.
TEST(Startup, ClosingTheWindowWhileItStartsEndsNormally) {
  Fixture f;
  f.fake->close_while_creating = true;
  EXPECT_EQ(run_with(std::move(f.backend), good_context()), std::nullopt);
  EXPECT_EQ(f.journal, (std::vector<std::string>{"initialize", "ready", "window:main",
                                                 "closed:main", "ready-done", "loop-ended"}));
}

TEST(Startup, MissingRuntimeShowsTheDialogOnceAndOpensNoWindow) {
  Fixture f;
  f.fake->runtime_available = false;
  ASSERT_NE(run_with(std::move(f.backend), good_context()), std::nullopt);
  ASSERT_EQ(f.dialogs.size(), 1u);
  EXPECT_EQ(f.dialogs[0].title, "Error");
  // The dialog of the engine this program was built for.
#ifdef _WIN32
  EXPECT_NE(f.dialogs[0].text.find("WebView2 Runtime"), std::string::npos);
#else
  EXPECT_NE(f.dialogs[0].text.find("libwebkit2gtk-4.1-0"), std::string::npos);
#endif
  // The backend logs each window it creates; none was, so none is left.
  EXPECT_EQ(std::ranges::count_if(
                f.journal, [](const std::string& entry) { return entry.starts_with("window:"); }),
            0)
      << ::testing::PrintToString(f.journal);
}

TEST(StartupDeathTest, FatalStopWritesOneLineAndExits101) {
  EXPECT_EXIT(fatal_stop("Failed to setup app: no engine"), testing::ExitedWithCode(101),
              "^Failed to setup app: no engine\n$");
}

TEST(StartupDeathTest, FailingContextBuilderEndsAtOnceWithBothReports) {
  auto bad_address = [] {
    return context::build_context(assets::embedded_asset_table(), {.app_url = "https://exa mple/"});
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
