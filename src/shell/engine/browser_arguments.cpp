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
  std::string argument = " --proxy-server=" + proxy.scheme + "://" + *proxy.host;
  // An http proxy written without a port uses the scheme's default.
  if (auto port = proxy.port ? proxy.port : url::default_port(proxy.scheme)) {
    argument += ":" + std::to_string(*port);
  }
  return argument;
}

Expected<std::string> browser_arguments(const std::optional<std::string>& window_arguments,
                                        const std::optional<url::Url>& proxy) {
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

}  // namespace velmora::engine
