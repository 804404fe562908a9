// The Win32 backend against the system itself, under Wine with a display:
// the window's size, place, size limits, title and icon as Windows reports
// them; the loop window's timers; the OS services; the runtime check in the
// registry; the context thread's stack and name; the process's DPI
// awareness.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/os/thread.h"
#include "platform/win32/dpi.h"
#include "platform/win32/loop_window.h"
#include "platform/win32/os_services.h"
#include "platform/win32/runtime_detection.h"
#include "platform/win32/win32_window.h"
#include "shell/assets/default_window_icon.h"

namespace velmora::platform::win32 {
namespace {

// GoogleTest runs SetUp before the first test. The awareness has to be declared before a window
// exists, because it decides how Windows reports sizes and DPI to the process.
class Awareness : public ::testing::Environment {
 public:
  void SetUp() override { declare_dpi_awareness(); }
};
// The variable exists to trigger the registration during static initialization. GoogleTest takes
// ownership of the object, so nothing here may delete it.
const auto* const kAwareness = ::testing::AddGlobalTestEnvironment(new Awareness);

// The request shared by the window tests. Sizes are logical, at 96 DPI; x and y are not set here,
// so centring decides the place.
WindowAttributes main_window_attributes() {
  WindowAttributes attributes;
  attributes.label = "main";
  attributes.title = "Velmora";
  attributes.width = 1200;
  attributes.height = 800;
  attributes.min_width = 375;
  attributes.min_height = 600;
  attributes.center = true;
  attributes.icon = icons::default_window_icon();
  return attributes;
}

std::wstring window_text(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

TEST(Win32Window, ClientAreaIsTheLogicalSizeTimesTheScaleCentredOnTheWorkArea) {
  auto window = Win32Window::create(main_window_attributes(), nullptr);
  ASSERT_TRUE(window) << window.error().message;
  HWND handle = (*window)->handle();
  // 96 DPI is scale 1. At 144 DPI the scale is 1.5, and the client area should be 1800 by 1200
  // pixels.
  const double scale = GetDpiForWindow(handle) / 96.0;

  RECT client{};
  GetClientRect(handle, &client);
  EXPECT_EQ(client.right, std::lround(1200 * scale));
  EXPECT_EQ(client.bottom, std::lround(800 * scale));

  RECT outer{};
  GetWindowRect(handle, &outer);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // When the space left over is odd, the two margins differ by one pixel.
  EXPECT_NEAR(outer.left - work.left, work.right - outer.right, 1);
  EXPECT_NEAR(outer.top - work.top, work.bottom - outer.bottom, 1);
}

TEST(Win32Window, MinimumTrackSizeIsTheLogicalMinimumPlusTheFrame) {
  auto window = Win32Window::create(main_window_attributes(), nullptr);
  ASSERT_TRUE(window) << window.error().message;
  HWND handle = (*window)->handle();
  const double scale = GetDpiForWindow(handle) / 96.0;
  // Growing an empty rectangle by the window's styles leaves just the frame: left and top go
  // negative, so the differences give its full width and height.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(handle, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(handle, GWL_EXSTYLE)));
  MINMAXINFO limits{};
  SendMessageW(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  // Rounding comes before the frame is added: at scale 1.5, 375 gives 562.5, which lround takes to
  // 563.
  EXPECT_EQ(limits.ptMinTrackSize.x, std::lround(375 * scale) + (frame.right - frame.left));
  EXPECT_EQ(limits.ptMinTrackSize.y, std::lround(600 * scale) + (frame.bottom - frame.top));
}

TEST(Win32Window, TitleIsSetInUtf16) {
  auto window = Win32Window::create(main_window_attributes(), nullptr);
  ASSERT_TRUE(window) << window.error().message;
  EXPECT_EQ(window_text((*window)->handle()), L"Velmora");
  // The bytes are UTF-8: C2 B7 becomes the single unit 00B7, and each three-byte sequence becomes
  // one UTF-16 unit as well.
  ASSERT_TRUE(
      (*window)->set_title("Velmora \xC2\xB7 \xE6\x97\xB6\xE9\x97\xB4\xE8\x83\xB6\xE5\x9B\x8A"));
  EXPECT_EQ(window_text((*window)->handle()), L"Velmora \u00B7 \u65F6\u95F4\u80F6\u56CA");
}

TEST(Win32Window, SmallAndBigIconAreTheDefaultIconInBlueGreenRedAlpha) {
  auto window = Win32Window::create(main_window_attributes(), nullptr);
  ASSERT_TRUE(window) << window.error().message;
  HWND handle = (*window)->handle();
  for (const WPARAM kind : {WPARAM{ICON_SMALL}, WPARAM{ICON_BIG}}) {
    auto* icon = reinterpret_cast<HICON>(SendMessageW(handle, WM_GETICON, kind, 0));
    ASSERT_NE(icon, nullptr) << "icon kind " << kind;
    ICONINFO info{};
    // GetIconInfo creates bitmaps that the caller has to delete. That happens below before the row
    // count is asserted, so a failure there doesn't leak them.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_TRUE(info.fIcon);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = 16;
    format.bmiHeader.biHeight = -16;  // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint8_t> pixels(16 * 16 * 4);
    HDC screen = GetDC(nullptr);
    const int rows =
        GetDIBits(screen, info.hbmColor, 0, 16, pixels.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    ASSERT_EQ(rows, 16);
    const auto& rgba = icons::kDefaultWindowIcon;
    for (std::size_t at = 0; at < rgba.size(); at += 4) {
      // The bitmap holds a pixel as blue, green, red, alpha, so the first and third bytes of the
      // RGBA source change places.
      const std::uint8_t expected[4] = {rgba[at + 2], rgba[at + 1], rgba[at], rgba[at + 3]};
      ASSERT_EQ(0, std::memcmp(&pixels[at], expected, 4)) << "pixel " << at / 4;
    }
  }
}

TEST(Win32Window, ReportsItsDestructionOnlyWhenTheSystemDestroysIt) {
  bool destroyed = false;
  auto closed = Win32Window::create(main_window_attributes(), [&] { destroyed = true; });
  ASSERT_TRUE(closed);
  // WM_DESTROY is handled within this call, so the flag can be checked straight after it. The
  // wrapper outlives the window, and set_title must then fail.
  DestroyWindow((*closed)->handle());
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE((*closed)->set_title("gone"));

  destroyed = false;
  auto deleted = Win32Window::create(main_window_attributes(), [&] { destroyed = true; });
  ASSERT_TRUE(deleted);
  // Deletes the wrapper while its window still exists. Here the owner ends the window, so the
  // callback must stay silent.
  deleted->reset();
  EXPECT_FALSE(destroyed);
}

// Tasks given to the loop window run once each, when their time comes,
// from the thread's message loop.
TEST(LoopWindow, CallLaterRunsEachTaskOnceFromTheMessageLoop) {
  LoopWindow loop([](LoopMessage) {});
  ASSERT_TRUE(loop.create());
  std::vector<int> ran;
  // The later task is given first, so the order 1, 2 shows that due time counts and not the order
  // of the calls. It also ends the message loop.
  ASSERT_TRUE(loop.call_later(40, [&] {
    ran.push_back(2);
    PostQuitMessage(0);
  }));
  ASSERT_TRUE(loop.call_later(1, [&] { ran.push_back(1); }));
  // Ends the loop should a task never run.
  const UINT_PTR guard = SetTimer(nullptr, 0, 5000, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // A timer without a window delivers its message with a null hwnd, so the id is needed to
    // recognize this one.
    if (message.message == WM_TIMER && message.hwnd == nullptr && message.wParam == guard) break;
    DispatchMessageW(&message);
  }
  KillTimer(nullptr, guard);
  // A timer left set would fire again within this time.
  Sleep(100);
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(Win32OsServices, RandomBytesDiffer) {
  Win32OsServices os;
  std::array<std::uint8_t, 16> first{};
  std::array<std::uint8_t, 16> second{};
  ASSERT_TRUE(os.random_bytes(first));
  ASSERT_TRUE(os.random_bytes(second));
  EXPECT_NE(first, second);
  EXPECT_NE(first, (std::array<std::uint8_t, 16>{}));
}

TEST(Win32OsServices, LocalAppDataIsTheSystemsFolder) {
  wchar_t expected[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, expected), S_OK);
  Win32OsServices os;
  const auto folder = os.local_app_data_folder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->wstring(), expected);
}

TEST(Win32OsServices, UiLanguageIsTheDisplayLanguagesLocaleName) {
  // The test runs with LANG=de_DE.UTF-8, which Wine takes as the user's
  // display language.
  Win32OsServices os;
  EXPECT_EQ(os.ui_language(), "de-DE");
}

// A runtime registered the way the update service records it, per user
// and per machine (32-bit registry view), found only with its engine
// library in the registered version folder.
TEST(RuntimeDetection, ReadsTheInstallFolderAndFindsTheEngineLibrary) {
  const wchar_t* key =
      L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring root = std::wstring(temp) + L"velmora-runtime-test";
  const std::wstring usable = root + L"\\120.0.2210.91";
  const std::wstring old = root + L"\\85.0.564.40";
  // Both folders get the library, so for the older one the version is what must cause the refusal.
  // An empty file is enough to stand for the library.
  for (const std::wstring& folder : {usable, old}) {
    const std::wstring library = folder + L"\\EBWebView\\x64";
    SHCreateDirectoryExW(nullptr, library.c_str(), nullptr);
    CloseHandle(CreateFileW((library + L"\\EmbeddedBrowserWebView.dll").c_str(), GENERIC_WRITE, 0,
                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  // Writes the install folder under the given root in the 32-bit view. A failed ASSERT leaves this
  // lambda, not the test.
  auto registered = [&](HKEY root_key, const std::wstring& folder) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root_key, key, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY,
                              nullptr, &opened, nullptr),
              ERROR_SUCCESS);
    // REG_SZ data is measured in bytes and includes the terminator, hence the added one.
    const auto bytes = static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t));
    RegSetValueExW(opened, L"EBWebView", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   bytes);
    RegCloseKey(opened);
  };
  // Removes the key from both roots; a missing key makes the delete fail, which doesn't matter
  // here.
  auto forget = [&] {
    RegDeleteKeyExW(HKEY_CURRENT_USER, key, KEY_WOW64_32KEY, 0);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY, 0);
  };
  forget();
  // With the key gone nothing may be found, so the system must have no other registration that the
  // detection accepts.
  EXPECT_FALSE(engine_runtime_installed());
  struct Case {
    HKEY root;
    std::wstring folder;
    bool installed;
  };
  const Case cases[] = {
      {HKEY_CURRENT_USER, usable, true},
      {HKEY_LOCAL_MACHINE, usable, true},
      {HKEY_CURRENT_USER, old, false},                        // below the version floor
      {HKEY_CURRENT_USER, root + L"\\121.0.2277.83", false},  // no engine library there
  };
  for (const Case& c : cases) {
    // Leaves a single registration for each case, so the per-user entry can't satisfy the
    // per-machine case.
    forget();
    registered(c.root, c.folder);
    EXPECT_EQ(engine_runtime_installed(), c.installed) << c.folder.size();
  }
  forget();
  EXPECT_FALSE(engine_runtime_installed());
}

TEST(ContextThread, Has8MiBOfStackAndItsName) {
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  std::wstring name;
  using GetDescription = HRESULT WINAPI(HANDLE, PWSTR*);
  // Looked up at run time because older Windows versions don't export it; when it is null, the
  // name is not checked.
  auto* get_description = reinterpret_cast<GetDescription*>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  // 8 << 20 is 8388608 bytes. The captured variables are written on the new thread and read after
  // it has been joined.
  auto ran = run_on_thread_and_join("creates the generated application context", 8 << 20, [&] {
    GetCurrentThreadStackLimits(&low, &high);
    PWSTR description = nullptr;
    if (get_description != nullptr &&
        SUCCEEDED(get_description(GetCurrentThread(), &description))) {
      name = description;
      // The system allocates the description and expects it back through LocalFree; name holds its
      // own copy by then.
      LocalFree(description);
    }
  });
  ASSERT_TRUE(ran) << ran.error().message;
  EXPECT_EQ(high - low, ULONG_PTR{8} << 20);
  if (get_description != nullptr) {
    EXPECT_EQ(name, L"creates the generated application context");
  }
}

TEST(DpiAwareness, ProcessIsPerMonitorAware) {
  // A thread that sets no context of its own takes the process default, which the Awareness
  // environment declared.
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
            DPI_AWARENESS_PER_MONITOR_AWARE);
}

}  // namespace
}  // namespace velmora::platform::win32
