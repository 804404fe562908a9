/*
 * Builds a WebKit context from the engine options and the list of custom schemes. The data manager
 * is made first, because a context takes one only at construction; cookies, proxy, languages and
 * schemes are then set on the finished context. Later, a request to a registered scheme arrives in
 * on_scheme_request, which passes it with its scheme name to the single router that all routes
 * share.
 */
#include "platform/gtk/webkit/web_context.h"

namespace velmora::platform::gtk {
namespace {

// One per registered scheme, owned by WebKit until free_route deletes it. `router` points into the
// WebContext, which must therefore keep its address while requests can arrive.
struct SchemeRoute {
  WebContext* owner;
  std::string scheme;
  const SchemeRouter* router;
};

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* route = static_cast<SchemeRoute*>(data);
  (*route->router)(route->scheme, request);
}

void free_route(gpointer data) { delete static_cast<SchemeRoute*>(data); }

// Private mode wins over a profile folder. With neither, the result is null and the constructor
// lets WebKit make its default manager. A folder /p puts data in /p and the cache in /p/cache.
GObjectPtr<WebKitWebsiteDataManager> make_data_manager(const EngineOptions& options) {
  if (options.private_mode) return adopt(webkit_website_data_manager_new_ephemeral());
  if (!options.profile_folder) return nullptr;
  const std::string data = options.profile_folder->string();
  const std::string cache = (*options.profile_folder / "cache").string();
  return adopt(webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                               "base-cache-directory", cache.c_str(), nullptr));
}

void apply_proxy(WebKitWebsiteDataManager* manager, const EngineOptions& options) {
  if (!options.proxy_url) return;
  WebKitNetworkProxySettings* settings =
      webkit_network_proxy_settings_new(options.proxy_url->c_str(), nullptr);
  webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                                         settings);
  webkit_network_proxy_settings_free(settings);
}

}  // namespace

WebContext::WebContext(const EngineOptions& options, const std::vector<CustomScheme>& schemes,
                       SchemeRouter router)
    : router_(std::move(router)) {
  auto manager = make_data_manager(options);
  context_ = adopt(manager ? webkit_web_context_new_with_website_data_manager(manager.get())
                           : webkit_web_context_new());
  // Asked from the context, since `manager` is null in the default case and the proxy still needs
  // a manager to be set on.
  WebKitWebsiteDataManager* active = webkit_web_context_get_website_data_manager(context_.get());
  // Private mode is tested again here so that a profile folder given alongside it gets no cookie
  // file.
  if (options.profile_folder && !options.private_mode) {
    // Cookies stay in memory unless told where to persist them.
    const std::string cookies = (*options.profile_folder / "cookies.sqlite").string();
    webkit_cookie_manager_set_persistent_storage(
        webkit_web_context_get_cookie_manager(context_.get()), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  apply_proxy(active, options);
  if (!options.language.empty()) {
    // WebKit reads the list up to the closing null.
    const gchar* languages[] = {options.language.c_str(), nullptr};
    webkit_web_context_set_preferred_languages(context_.get(), languages);
  }
  // Each custom scheme is registered together with its security class.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  for (const CustomScheme& scheme : schemes) {
    const char* name = scheme.name.c_str();
    webkit_web_context_register_uri_scheme(context_.get(), name, on_scheme_request,
                                           new SchemeRoute{this, scheme.name, &router_},
                                           free_route);
    if (scheme.security.secure) {
      webkit_security_manager_register_uri_scheme_as_secure(security, name);
    }
    if (scheme.security.cors_enabled) {
      webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name);
    }
  }
}

}  // namespace velmora::platform::gtk
