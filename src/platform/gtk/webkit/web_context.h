// The one WebKit web context of the process: profile, language, proxy and
// the custom schemes, each registered with its security class in one place.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gtk/gobject_ptr.h"
#include "platform/platform.h"

namespace velmora::platform::gtk {

// Routes a custom-scheme request to the web view that made it.
using SchemeRouter = std::function<void(const std::string& scheme, WebKitURISchemeRequest*)>;

class WebContext {
 public:
  // Created with the first web view's engine options and custom schemes;
  // later web views share it.
  WebContext(const EngineOptions& options, const std::vector<CustomScheme>& schemes,
             SchemeRouter router);
  WebKitWebContext* get() const { return context_.get(); }

 private:
  GObjectPtr<WebKitWebContext> context_;
  SchemeRouter router_;
};

}  // namespace velmora::platform::gtk
