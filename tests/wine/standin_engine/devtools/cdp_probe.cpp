// Drives a browser over the DevTools protocol with the stand-in's client,
// for the test of that client under Wine: opens a page target in a session
// of its own, navigates it to the address given, and prints one JSON line
// per step: the evaluated title and sum, the length of a long text sent
// out and of one sent back (frames with 16- and 64-bit lengths), and the
// failure if one happens.
//   cdp_probe <host:port> <address>
#include <windows.h>

#include <cstdio>
#include <string>

#include "cdp_client.h"

using velmora::standin::devtools::CdpClient;
using velmora::standin::devtools::json;

namespace {

void print(const json& line) { std::printf("%s\n", line.dump().c_str()); }

std::string narrow(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
  return out;
}

int fail(const std::string& failure) {
  print({{"failure", failure}});
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return fail("usage: cdp_probe <host:port> <address>");
  CdpClient client;
  std::string failure;
  if (!client.connect(narrow(argv[1]), failure)) return fail(failure);
  bool loaded = false;
  client.on_event([&](const std::string& method, const json&, const std::string&) {
    if (method == "Page.loadEventFired") loaded = true;
  });
  const auto target = client.call("Target.createTarget", {{"url", "about:blank"}}, {}, failure);
  if (!target) return fail(failure);
  const auto attached =
      client.call("Target.attachToTarget", {{"targetId", (*target)["targetId"]}, {"flatten", true}},
                  {}, failure);
  if (!attached) return fail(failure);
  const std::string session = (*attached)["sessionId"];
  if (!client.call("Page.enable", json::object(), session, failure)) return fail(failure);
  if (!client.call("Page.navigate", {{"url", narrow(argv[2])}}, session, failure)) {
    return fail(failure);
  }
  // The load event arrives between replies; another round trip serves it.
  for (int turn = 0; !loaded && turn < 100; ++turn) {
    Sleep(50);
    if (!client.call("Runtime.evaluate", {{"expression", "0"}}, session, failure)) {
      return fail(failure);
    }
  }
  if (!loaded) return fail("no load event");
  auto evaluate = [&](const std::string& expression) {
    return client.call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}},
                       session, failure);
  };
  const auto title = evaluate("document.title + ':' + (6 * 7)");
  if (!title) return fail(failure);
  print({{"title", (*title)["result"]["value"]}});
  const std::string long_text(70000, 'a');
  const auto sent = evaluate("'" + long_text + "'.length");
  if (!sent) return fail(failure);
  print({{"sent_length", (*sent)["result"]["value"]}});
  const auto received = evaluate("'\\u00e9'.repeat(40000) + '|' + 'b'.repeat(100)");
  if (!received) return fail(failure);
  const std::string text = (*received)["result"]["value"];
  print({{"received_bytes", text.size()}, {"received_tail", text.substr(text.size() - 101)}});
  client.call("Target.closeTarget", {{"targetId", (*target)["targetId"]}}, {}, failure);
  return 0;
}
