// The engine's COM interfaces as C++ declarations, made from the table in
// webview2_interfaces.inc, plus the few value types and the entry points
// they need. Only what the client uses is here.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <objidl.h>
#include <unknwn.h>

#include <cstdint>

namespace velmora::platform::win32::wv2 {
// NOLINTBEGIN(readability-identifier-naming): the names are the ABI's own.

// A colour, as the engine passes it by value.
struct COREWEBVIEW2_COLOR {
  BYTE A;
  BYTE R;
  BYTE G;
  BYTE B;
};

// Passed by pointer to add_<Event>, by value to remove_<Event>.
struct EventRegistrationToken {
  std::int64_t value;
};

// The engine's enums are 32 bits wide; only the values the client passes
// are named.
enum COREWEBVIEW2_WEB_RESOURCE_CONTEXT : std::int32_t {
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL = 0,
};
enum COREWEBVIEW2_MOVE_FOCUS_REASON : std::int32_t {
  COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC = 0,
};
enum COREWEBVIEW2_PROCESS_FAILED_KIND : std::int32_t {
  COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED = 0,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED = 1,
  COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE = 2,
};
enum COREWEBVIEW2_BOUNDS_MODE : std::int32_t {};
enum COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT : std::int32_t {};
enum COREWEBVIEW2_PDF_TOOLBAR_ITEMS : std::int32_t {};
enum COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND : std::int32_t {};
enum COREWEBVIEW2_DEFAULT_DOWNLOAD_DIALOG_CORNER_ALIGNMENT : std::int32_t {};
enum COREWEBVIEW2_FAVICON_IMAGE_FORMAT : std::int32_t {};
enum COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND : std::int32_t {};
enum COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL : std::int32_t {};
enum COREWEBVIEW2_PRINT_DIALOG_KIND : std::int32_t {};
enum COREWEBVIEW2_SHARED_BUFFER_ACCESS : std::int32_t {};
// Flags: which requesters' requests a filter takes.
enum COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS : std::uint32_t {
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT = 0x1,
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER = 0x2,
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SERVICE_WORKER = 0x4,
};

// Interfaces that appear in parameters only; the client never calls them.
struct ICoreWebView2AcceleratorKeyPressedEventHandler;
struct ICoreWebView2BasicAuthenticationRequestedEventHandler;
struct ICoreWebView2BrowserProcessExitedEventHandler;
struct ICoreWebView2CallDevToolsProtocolMethodCompletedHandler;
struct ICoreWebView2CapturePreviewCompletedHandler;
struct ICoreWebView2ClearServerCertificateErrorActionsCompletedHandler;
struct ICoreWebView2ClientCertificateRequestedEventHandler;
struct ICoreWebView2ContainsFullScreenElementChangedEventHandler;
struct ICoreWebView2ContextMenuItem;
struct ICoreWebView2ContextMenuRequestedEventHandler;
struct ICoreWebView2CookieManager;
struct ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler;
struct ICoreWebView2DOMContentLoadedEventHandler;
struct ICoreWebView2DevToolsProtocolEventReceiver;
struct ICoreWebView2DocumentTitleChangedEventHandler;
struct ICoreWebView2DownloadStartingEventHandler;
struct ICoreWebView2ExecuteScriptWithResultCompletedHandler;
struct ICoreWebView2FaviconChangedEventHandler;
struct ICoreWebView2FocusChangedEventHandler;
struct ICoreWebView2FrameContentLoadingEventHandler;
struct ICoreWebView2FrameDOMContentLoadedEventHandler;
struct ICoreWebView2FrameNameChangedEventHandler;
struct ICoreWebView2FrameNavigationCompletedEventHandler;
struct ICoreWebView2FrameNavigationStartingEventHandler;
struct ICoreWebView2FramePermissionRequestedEventHandler;
struct ICoreWebView2FrameScreenCaptureStartingEventHandler;
struct ICoreWebView2GetFaviconCompletedHandler;
struct ICoreWebView2HistoryChangedEventHandler;
struct ICoreWebView2IsDefaultDownloadDialogOpenChangedEventHandler;
struct ICoreWebView2IsDocumentPlayingAudioChangedEventHandler;
struct ICoreWebView2IsMutedChangedEventHandler;
struct ICoreWebView2LaunchingExternalUriSchemeEventHandler;
struct ICoreWebView2MoveFocusRequestedEventHandler;
struct ICoreWebView2NavigationCompletedEventHandler;
struct ICoreWebView2NavigationStartingEventHandler;
struct ICoreWebView2NewBrowserVersionAvailableEventHandler;
struct ICoreWebView2PermissionRequestedEventHandler;
struct ICoreWebView2PointerInfo;
struct ICoreWebView2PrintCompletedHandler;
struct ICoreWebView2PrintSettings;
struct ICoreWebView2PrintToPdfCompletedHandler;
struct ICoreWebView2PrintToPdfStreamCompletedHandler;
struct ICoreWebView2RasterizationScaleChangedEventHandler;
struct ICoreWebView2ProcessInfoCollection;
struct ICoreWebView2ProcessInfosChangedEventHandler;
struct ICoreWebView2Profile;
struct ICoreWebView2ScriptDialogOpeningEventHandler;
struct ICoreWebView2ServerCertificateErrorDetectedEventHandler;
struct ICoreWebView2SharedBuffer;
struct ICoreWebView2SourceChangedEventHandler;
struct ICoreWebView2StatusBarTextChangedEventHandler;
struct ICoreWebView2TrySuspendCompletedHandler;
struct ICoreWebView2WebResourceResponseReceivedEventHandler;
struct ICoreWebView2WindowFeatures;
struct ICoreWebView2ZoomFactorChangedEventHandler;

// The table's interfaces, declared first so that any may name any other.
#define VELMORA_WV2_INTERFACE(name, ...) struct name;
#define VELMORA_WV2_METHOD(name, parameters)
#define VELMORA_WV2_END(name)
#include "platform/win32/webview2/webview2_interfaces.inc"
#undef VELMORA_WV2_INTERFACE
#undef VELMORA_WV2_METHOD
#undef VELMORA_WV2_END

// Each interface: its base, its IID as kIid, its own methods in order. COM
// objects end through Release, never through delete on an interface, so
// the interfaces have no destructor, as their ABI has none.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#define VELMORA_WV2_INTERFACE(name, base, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7) \
  struct name : base {                                                                \
    static constexpr IID kIid{d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}};
#define VELMORA_WV2_METHOD(name, parameters) virtual HRESULT STDMETHODCALLTYPE name parameters = 0;
#define VELMORA_WV2_END(name) \
  }                           \
  ;
#include "platform/win32/webview2/webview2_interfaces.inc"
#undef VELMORA_WV2_INTERFACE
#undef VELMORA_WV2_METHOD
#undef VELMORA_WV2_END
#pragma GCC diagnostic pop

// The engine library's entry point, looked up by this name in the runtime's
// engine DLL. runtime_type: 0 an installed runtime, 1 a fixed-version
// folder. check_running_instance: hand creation to a runtime already running
// for the same user-data folder.
inline constexpr char kEngineEntryPoint[] = "CreateWebViewEnvironmentWithOptionsInternal";
using EngineEntryPoint = HRESULT(STDMETHODCALLTYPE*)(
    bool check_running_instance, int runtime_type, PCWSTR user_data_folder,
    IUnknown* environment_options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environment_created);

// NOLINTEND(readability-identifier-naming)

}  // namespace velmora::platform::win32::wv2
