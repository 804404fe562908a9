/*
 * Builds the argument string for the browser engine and reads the autoplay policy back out of such
 * a string. A window's own arguments replace the built ones entirely; otherwise the defaults, the
 * autoplay switch and an optional proxy switch are joined in that order.
 */
#include <algorithm>

#include "shell/engine/engine_environment.h"

namespace velmora::engine {

Expected<std::string> proxy_argument(const url::Url& proxy) {
  if (proxy.scheme != "http" && proxy.scheme != "socks5") {
    return make_error("unsupported proxy kind \"" + proxy.scheme +
                      "\": only http and socks5 proxies are supported");
  }
  if (!proxy.host || proxy.host->empty()) {
    return make_error("the proxy address " + proxy.href() + " names no host");
  }
  // The leading blank separates this switch from the text it is appended to.
  std::string argument = " --proxy-server=" + proxy.scheme + "://" + *proxy.host;
  // An http proxy written without a port uses the scheme's default.
  if (auto port = proxy.port ? proxy.port : url::default_port(proxy.scheme)) {
    // A given port wins over the scheme's default; when neither exists, the argument ends with the
    // host.
    argument += ":" + std::to_string(*port);
  }
  return argument;
}

Expected<std::string> browser_arguments(const std::optional<std::string>& window_arguments,
                                        const std::optional<url::Url>& proxy) {
  // An empty string counts as given too. The proxy is then neither added nor checked, so an
  // unsupported one raises no error.
  if (window_arguments) return *window_arguments;
  std::string text(kDefaultBrowserArguments);
  // Autoplay stays allowed: media may start without a user gesture.
  text += kAutoplayArgument;
  if (proxy) {
    auto argument = proxy_argument(*proxy);
    if (!argument) return Unexpected(argument.error());
    text += *argument;
  }
  return text;
}

platform::AutoplayPolicy autoplay_policy(std::string_view browser_arguments) {
  constexpr std::string_view kSwitch = "--autoplay-policy=";
  constexpr std::string_view kBlanks = " \t\r\n";
  std::optional<std::string_view> value;
  // Switches are blank-separated words; a later switch overrides an earlier one.
  for (std::size_t start = browser_arguments.find_first_not_of(kBlanks);
       start != std::string_view::npos;
       start = browser_arguments.find_first_not_of(kBlanks, start)) {
    // The last word has no blank behind it, so npos is cut to the text's size; the next search
    // from there finds nothing and ends the loop.
    const std::size_t end =
        std::min(browser_arguments.find_first_of(kBlanks, start), browser_arguments.size());
    const std::string_view word = browser_arguments.substr(start, end - start);
    // The last value counts even if it is unknown: "no-user-gesture-required" followed by a second
    // switch with "x" gives kEngineDefault.
    if (word.starts_with(kSwitch)) value = word.substr(kSwitch.size());
    start = end;
  }
  if (value == "no-user-gesture-required") return platform::AutoplayPolicy::kAllow;
  if (value == "user-gesture-required" || value == "document-user-activation-required") {
    return platform::AutoplayPolicy::kRequireGesture;
  }
  return platform::AutoplayPolicy::kEngineDefault;
}

}  // namespace velmora::engine
