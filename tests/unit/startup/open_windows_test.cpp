// The shell's rule for the end of the event loop, against the fake backend:
// closing a window that is not the last one changes nothing; closing the
// last one raises the exit request, and only an uncancelled request ends
// the loop.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fake/fake_backend.h"
#include "shell/runtime/open_windows.h"

namespace velmora {
namespace {

using platform::AfterClose;
using platform::fake::FakeBackend;

struct LoopEndCase {
  const char* name;
  std::vector<std::string> windows;  // made in the ready event, in order
  std::vector<std::string> closes;   // closed by the user, in order
  bool cancel_exit;
  std::vector<AfterClose> told;  // what the backend is told after each close
  int exit_requests;
  bool loop_ended;
};

const LoopEndCase kLoopEndCases[] = {
    {"OneWindowClosed", {"main"}, {"main"}, false, {AfterClose::kEndLoop}, 1, true},
    {"OneWindowExitCancelled", {"main"}, {"main"}, true, {AfterClose::kKeepServing}, 1, false},
    {"SecondThenFirst",
     {"main", "second"},
     {"second", "main"},
     false,
     {AfterClose::kKeepServing, AfterClose::kEndLoop},
     1,
     true},
    {"FirstThenSecond",
     {"main", "second"},
     {"main", "second"},
     false,
     {AfterClose::kKeepServing, AfterClose::kEndLoop},
     1,
     true},
    {"TwoWindowsExitCancelled",
     {"main", "second"},
     {"main", "second"},
     true,
     {AfterClose::kKeepServing, AfterClose::kKeepServing},
     1,
     false},
};

class LoopEnd : public testing::TestWithParam<LoopEndCase> {};

TEST_P(LoopEnd, FollowsTheOpenWindows) {
  const LoopEndCase& c = GetParam();
  FakeBackend backend;
  int exit_requests = 0;
  runtime::OpenWindows open_windows([&] {
    ++exit_requests;
    return c.cancel_exit;
  });
  std::vector<AfterClose> told;
  platform::LoopHandlers handlers;
  handlers.on_ready = [&]() -> Status {
    for (const auto& label : c.windows) {
      platform::WindowAttributes window;
      window.label = label;
      platform::WebViewAttributes webview;
      webview.label = label;
      auto created = backend.create_window(window, std::move(webview));
      if (!created) return Unexpected(created.error());
      open_windows.opened(label);
    }
    return {};
  };
  handlers.on_window_closed = [&](std::string_view label) {
    told.push_back(open_windows.closed(label));
    return told.back();
  };
  backend.after_ready = [&](FakeBackend& fake) {
    for (const auto& label : c.closes) fake.close_window(label);
  };
  const Status ran = backend.run(std::move(handlers));
  EXPECT_EQ(told, c.told);
  EXPECT_EQ(exit_requests, c.exit_requests);
  EXPECT_EQ(ran.has_value(), c.loop_ended);
  EXPECT_EQ(!backend.journal.empty() && backend.journal.back() == "loop-ended", c.loop_ended);
  for (const auto& label : c.windows) EXPECT_FALSE(open_windows.is_open(label)) << label;
}

std::string case_name(const testing::TestParamInfo<LoopEndCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Shell, LoopEnd, testing::ValuesIn(kLoopEndCases), case_name);

}  // namespace
}  // namespace velmora
