// The line between the GTK window system, which is linked into the program,
// and the WebKitGTK web engine, which lives in a module of its own that the
// program loads at run time (webkit/). A missing or broken engine install
// then shows up as a failed load that the shell reports to the user, instead
// of stopping the program in the dynamic loader before it starts.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "platform/platform.h"

namespace velmora::platform::gtk {

class WebEngine {
 public:
  virtual ~WebEngine() = default;
  // Whether the engine's helper programs, its web and network processes,
  // are installed where the engine starts them from.
  virtual bool helpers_present() const = 0;
  // Builds a web view that fills `parent`. `on_page_close` runs when the
  // page asked to close its window and the web view is to go.
  virtual std::unique_ptr<WebView> create_web_view(WebViewAttributes attributes,
                                                   GtkContainer* parent,
                                                   std::function<void()> on_page_close) = 0;
};

// The file name of the engine module (engine_loader.h says where it is), and
// the one function it exports: it makes the engine, owned by the caller.
inline constexpr char kWebEngineModule[] = "velmora-webkitgtk.so";
inline constexpr char kMakeWebEngineSymbol[] = "velmora_make_web_engine";
using MakeWebEngine = WebEngine* (*)();

}  // namespace velmora::platform::gtk
