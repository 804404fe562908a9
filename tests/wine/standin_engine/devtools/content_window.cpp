/*
 * Shows a browser page in a native child window and feeds the user's input back to it. Encoded
 * frames enter through frame(), become a bitmap in decode() and are drawn by paint(), while mouse
 * and key messages leave through send_ as DevTools commands. The constructor starts the screencast
 * and close() stops it; a null window_ marks the closed state. Decoding creates a COM object, so
 * COM must be initialized on the thread that calls frame().
 */
#include "content_window.h"

#include <objbase.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <cstdio>
#include <utility>

#include "platform/win32/text.h"
#include "web_socket.h"

namespace velmora::standin::devtools {
namespace {

using nlohmann::json;

// The protocol's modifier bits: Alt 1, Ctrl 2, Meta 4, Shift 8.
int modifiers() {
  // A negative GetKeyState means the key is down, as of the message being handled and not of this
  // instant. Ctrl with Shift gives 2 | 8 = 10.
  int bits = 0;
  if (GetKeyState(VK_MENU) < 0) bits |= 1;
  if (GetKeyState(VK_CONTROL) < 0) bits |= 2;
  if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0) bits |= 4;
  if (GetKeyState(VK_SHIFT) < 0) bits |= 8;
  return bits;
}

// An encoded picture (PNG or JPEG) as a top-down 32-bit DIB section.
HBITMAP decode(const std::string& bytes, SIZE& size) {
  // Returns null on failure; otherwise the caller owns the bitmap and must delete it. The chained
  // condition stops at the first failed step, and the release loop skips the pointers that were
  // never filled.
  IWICImagingFactory* factory = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(&factory)))) {
    return nullptr;
  }
  HBITMAP bitmap = nullptr;
  IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                      static_cast<UINT>(bytes.size()));
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* first = nullptr;
  IWICFormatConverter* converter = nullptr;
  UINT width = 0;
  UINT height = 0;
  if (stream != nullptr &&
      SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnLoad,
                                                 &decoder)) &&
      SUCCEEDED(decoder->GetFrame(0, &first)) &&
      SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
      SUCCEEDED(converter->Initialize(first, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                      nullptr, 0.0, WICBitmapPaletteTypeCustom)) &&
      SUCCEEDED(converter->GetSize(&width, &height)) && width > 0 && height > 0) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    // A negative height puts the top row first, the order in which CopyPixels writes; a positive
    // one would turn the picture upside down.
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    // Rows of 32-bit pixels need no padding: 800 x 600 has a stride of 3200 bytes and 1,920,000 in
    // all.
    if (bitmap != nullptr && FAILED(converter->CopyPixels(nullptr, width * 4, width * height * 4,
                                                          static_cast<BYTE*>(pixels)))) {
      DeleteObject(std::exchange(bitmap, nullptr));
    }
    size = {static_cast<LONG>(width), static_cast<LONG>(height)};
  }
  for (IUnknown* held : std::initializer_list<IUnknown*>{converter, first, decoder, stream}) {
    if (held != nullptr) held->Release();
  }
  factory->Release();
  return bitmap;
}

}  // namespace

ContentWindow::ContentWindow(HWND parent, Send send) : send_(std::move(send)) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = &ContentWindow::procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  window_class.lpszClassName = L"VelmoraStandInDevToolsView";
  RegisterClassW(&window_class);
  RECT client{};
  GetClientRect(parent, &client);
  window_ = CreateWindowW(window_class.lpszClassName, L"stand-in engine view (DevTools)",
                          WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, parent, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  // Until this is set, procedure() leaves the messages of creation to DefWindowProcW.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Sent from the constructor, so send_ must already work when the window is made.
  send_("Page.startScreencast", {{"format", "png"}, {"everyNthFrame", 1}});
}

ContentWindow::~ContentWindow() { close(); }

void ContentWindow::place(const RECT& bounds) {
  if (window_ != nullptr) {
    // MoveWindow wants a size, not edges: left 100 and right 500 give a width of 400.
    MoveWindow(window_, bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top, TRUE);
  }
}

// 96 DPI is 1.0 and 144 is 1.5. The fallback of 1.0 for no window or a DPI of 0 keeps mouse() from
// dividing by zero.
double ContentWindow::scale() const {
  const UINT dpi = window_ != nullptr ? GetDpiForWindow(window_) : 96;
  return dpi == 0 ? 1.0 : dpi / 96.0;
}

// The sessionId here is a number that came with the frame and goes back in the acknowledgement,
// not the text that names a protocol session.
void ContentWindow::frame(const json& parameters) {
  // Acknowledged at once, so the next frame comes when the page changes.
  send_("Page.screencastFrameAck", {{"sessionId", parameters.value("sessionId", 0)}});
  SIZE size{};
  HBITMAP decoded = decode(from_base64(parameters.value("data", "")), size);
  // A frame that cannot be decoded leaves the last picture on screen; one that arrives after
  // close() is freed, as nothing will draw it.
  if (decoded == nullptr || window_ == nullptr) {
    if (decoded != nullptr) DeleteObject(decoded);
    return;
  }
  if (picture_ != nullptr) DeleteObject(picture_);
  picture_ = decoded;
  picture_size_ = size;
  ++frames_;
  // No erase is asked for, since paint() covers the whole client area. Frames that come before the
  // next WM_PAINT share one paint, which draws the newest.
  InvalidateRect(window_, nullptr, FALSE);
}

void ContentWindow::focus() {
  if (window_ != nullptr) SetFocus(window_);
}

void ContentWindow::close() {
  // Lets the destructor follow an explicit close().
  if (window_ == nullptr) return;
  send_("Page.stopScreencast", json::object());
  // Cleared before DestroyWindow, so the messages it sends do not reach handle() when window_ is
  // already null.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(std::exchange(window_, nullptr));
  if (picture_ != nullptr) DeleteObject(std::exchange(picture_, nullptr));
}

void ContentWindow::paint() {
  PAINTSTRUCT paint{};
  // BeginPaint also marks the area as drawn; without it WM_PAINT would keep coming.
  HDC target = BeginPaint(window_, &paint);
  RECT client{};
  GetClientRect(window_, &client);
  if (picture_ == nullptr) {
    FillRect(target, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  } else {
    // The frame is in device pixels; drawn one to one from the top left.
    HDC source = CreateCompatibleDC(target);
    HGDIOBJ previous = SelectObject(source, picture_);
    BitBlt(target, 0, 0, picture_size_.cx, picture_size_.cy, source, 0, 0, SRCCOPY);
    // The picture must be out of the device context before frame() or close() can delete it.
    SelectObject(source, previous);
    DeleteDC(source);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // An 800 x 600 frame in a 1000 x 700 client leaves x 800 to 1000 over the full height, and y
    // 600 to 700 below the frame. The strips do not overlap, and a frame that fills the client
    // leaves both empty.
    RECT right{picture_size_.cx, 0, client.right, client.bottom};
    RECT below{0, picture_size_.cy, picture_size_.cx, client.bottom};
    if (right.left < right.right) FillRect(target, &right, white);
    if (below.top < below.bottom) FillRect(target, &below, white);
  }
  EndPaint(window_, &paint);
}

void ContentWindow::mouse(const char* type, const char* button, LPARAM lparam, int clicks,
                          int wheel) {
  // The casts keep the sign, as a captured pointer may be left of or above the window: 0xFFF6 is
  // -10, not 65526.
  POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  // The wheel reports screen coordinates.
  if (wheel != 0) ScreenToClient(window_, &at);
  // The page counts in CSS pixels, the window in device pixels: at 144 DPI, x 300 is sent as 200.
  const double ratio = scale();
  json parameters{{"type", type},     {"x", at.x / ratio},    {"y", at.y / ratio},
                  {"button", button}, {"clickCount", clicks}, {"modifiers", modifiers()}};
  if (wheel != 0) {
    parameters["deltaX"] = 0;
    // Windows counts a turn away from the user as positive, the protocol a scroll down: 120
    // becomes -120.
    parameters["deltaY"] = -wheel;
  }
  send_("Input.dispatchMouseEvent", std::move(parameters));
}

// Empty text means a key moving, sent by its code; otherwise the text itself is sent. Typing "a"
// gives rawKeyDown with 65, char with "a", then keyUp with 65, provided the message loop calls
// TranslateMessage.
void ContentWindow::key(const char* type, WPARAM wparam, const std::wstring& text) {
  json parameters{{"type", type}, {"modifiers", modifiers()}};
  if (text.empty()) {
    parameters["windowsVirtualKeyCode"] = static_cast<int>(wparam);
    parameters["nativeVirtualKeyCode"] = static_cast<int>(wparam);
  } else {
    parameters["text"] = platform::win32::to_utf8(text);
    parameters["unmodifiedText"] = platform::win32::to_utf8(text);
  }
  send_("Input.dispatchKeyEvent", std::move(parameters));
}

LRESULT CALLBACK ContentWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<ContentWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return self->handle(message, wparam, lparam);
}

LRESULT ContentWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND:
      // Claims the erase as done, which avoids a flash of background before paint().
      return 1;
    case WM_MOUSEACTIVATE:
      SetFocus(window_);
      return MA_ACTIVATE;
    case WM_MOUSEMOVE:
      mouse("mouseMoved", (wparam & MK_LBUTTON) != 0 ? "left" : "none", lparam, 0);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      SetFocus(window_);
      // Capture keeps moves and the release coming when a drag leaves the window, so the page sees
      // the end of its press.
      SetCapture(window_);
      mouse("mousePressed",
            message == WM_LBUTTONDOWN   ? "left"
            : message == WM_RBUTTONDOWN ? "right"
                                        : "middle",
            lparam, 1);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      ReleaseCapture();
      mouse("mouseReleased",
            message == WM_LBUTTONUP   ? "left"
            : message == WM_RBUTTONUP ? "right"
                                      : "middle",
            lparam, 1);
      return 0;
    case WM_MOUSEWHEEL:
      mouse("mouseWheel", "none", lparam, 0, GET_WHEEL_DELTA_WPARAM(wparam));
      return 0;
    case WM_KEYDOWN:
    // Not passed to DefWindowProcW, so Alt with F4 goes to the page and does not ask the host
    // window to close.
    case WM_SYSKEYDOWN:
      key("rawKeyDown", wparam);
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      key("keyUp", wparam);
      return 0;
    case WM_CHAR:
      // Control characters other than Enter are keys, not text.
      if (wparam >= 0x20 || wparam == '\r') {
        key("char", wparam, std::wstring(1, static_cast<wchar_t>(wparam)));
      }
      return 0;
    case WM_GETDLGCODE:
      // Tells a dialog-style message loop to leave Tab, Enter and the arrows to the page.
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    default:
      return DefWindowProcW(window_, message, wparam, lparam);
  }
}

}  // namespace velmora::standin::devtools
