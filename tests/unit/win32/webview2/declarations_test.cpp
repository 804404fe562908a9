// The client's own declarations of the engine's COM interfaces against the
// engine's published ABI (engine-abi.json, read at test time): every
// declared entry has the IID and base given there, and every declared
// method sits in the slot given there, with the same parameters. In the
// Windows build the compiled declarations are checked too: each method's
// slot in the real vtable is the one the table puts it in.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#ifdef _WIN32
#include "platform/win32/webview2/webview2.h"
#endif

namespace {

struct DeclaredMethod {
  std::string_view name;
  std::string_view parameters;   // as written: "(TYPE name, ...)"
  std::ptrdiff_t compiled_slot;  // -1 where no declaration is compiled
};

struct DeclaredInterface {
  std::string_view name;
  std::string_view base;
  unsigned long iid[11];
  std::vector<DeclaredMethod> methods;
};

#ifdef _WIN32
// A pointer to a virtual member function holds 1 + the function's byte
// offset in the vtable, followed by the this-adjustment.
template <typename Interface, typename Function>
std::ptrdiff_t compiled_slot(Function Interface::*method) {
  struct Representation {
    std::ptrdiff_t pointer;
    std::ptrdiff_t adjustment;
  } representation{};
  static_assert(sizeof(method) == sizeof(representation));
  std::memcpy(&representation, &method, sizeof(representation));
  return (representation.pointer - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}
#define VELMORA_WV2_INTERFACE(name, base, ...) \
  DeclaredInterface {                          \
#name, #base, {__VA_ARGS__ }, [] {                  \
                      using Current = velmora::platform::win32::wv2::name; \
                      return std::vector<DeclaredMethod>{
#define VELMORA_WV2_METHOD(name, parameters) {#name, #parameters, compiled_slot(&Current::name)},
#else
#define VELMORA_WV2_INTERFACE(name, base, ...) \
  DeclaredInterface {                          \
#name, #base, {__VA_ARGS__ }, [] {  \
                      return std::vector<DeclaredMethod>{
#define VELMORA_WV2_METHOD(name, parameters) {#name, #parameters, -1},
#endif
#define VELMORA_WV2_END(name) \
  }                           \
  ;                           \
  }                           \
  ()                          \
  }                           \
  ,

const std::vector<DeclaredInterface>& declared() {
  static const std::vector<DeclaredInterface> interfaces{
#include "platform/win32/webview2/webview2_interfaces.inc"
  };
  return interfaces;
}

#undef VELMORA_WV2_INTERFACE
#undef VELMORA_WV2_METHOD
#undef VELMORA_WV2_END

std::string iid_text(const unsigned long (&iid)[11]) {
  char text[40];
  std::snprintf(text, sizeof text, "%08lx-%04lx-%04lx-%02lx%02lx-%02lx%02lx%02lx%02lx%02lx%02lx",
                iid[0], iid[1], iid[2], iid[3], iid[4], iid[5], iid[6], iid[7], iid[8], iid[9],
                iid[10]);
  return text;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// "(HWND parent, X* handler)" as [["HWND", "parent"], ["X*", "handler"]]:
// the last word is the name, the rest the type, with no space before '*'.
using Parameters = std::vector<std::pair<std::string, std::string>>;  // type, name

Parameters parameter_list(std::string_view written) {
  Parameters list;
  written.remove_prefix(1);
  written.remove_suffix(1);
  while (!trimmed(written).empty()) {
    const std::size_t comma = written.find(',');
    std::string parameter = trimmed(written.substr(0, comma));
    written = comma == std::string_view::npos ? std::string_view() : written.substr(comma + 1);
    const std::size_t split = parameter.find_last_of(" *");
    std::string type = trimmed(std::string_view(parameter).substr(0, split + 1));
    for (std::size_t star; (star = type.find(" *")) != std::string::npos;) type.erase(star, 1);
    list.emplace_back(type, parameter.substr(split + 1));
  }
  return list;
}

Parameters abi_parameters(const nlohmann::json& method) {
  Parameters list;
  for (const auto& parameter : method.at("params")) list.emplace_back(parameter[1], parameter[2]);
  return list;
}

const nlohmann::json& abi() {
  static const nlohmann::json table = [] {
    std::ifstream file(VELMORA_ENGINE_ABI_JSON);
    if (!file) {
      ADD_FAILURE() << "cannot read " << VELMORA_ENGINE_ABI_JSON;
      return nlohmann::json::object();
    }
    return nlohmann::json::parse(file);
  }();
  return table;
}

TEST(EngineDeclarations, MatchThePublishedAbi) {
  // Vtable length of every entry met so far; IUnknown's three first.
  std::map<std::string_view, std::size_t> length{{"IUnknown", 3}};
  for (const DeclaredInterface& entry : declared()) {
    SCOPED_TRACE(std::string(entry.name));
    ASSERT_TRUE(abi().contains(entry.name)) << "not in the ABI table";
    const nlohmann::json& published = abi().at(std::string(entry.name));
    EXPECT_EQ(iid_text(entry.iid), published.at("iid").get<std::string>());
    EXPECT_EQ(entry.base, published.at("base").get<std::string>());
    ASSERT_TRUE(length.contains(entry.base)) << "base declared after it";

    const std::size_t first = length.at(entry.base);
    const auto& slots = published.at("methods");
    for (std::size_t index = 0; index < entry.methods.size(); ++index) {
      const DeclaredMethod& method = entry.methods[index];
      const std::size_t slot = first + index;
      SCOPED_TRACE(std::string(method.name) + " in slot " + std::to_string(slot));
      ASSERT_LT(slot, slots.size()) << "more methods than the entry has";
      EXPECT_EQ(method.name, slots[slot].at("name").get<std::string>());
      EXPECT_EQ(entry.name, slots[slot].at("declared_in").get<std::string>());
      EXPECT_EQ(slots[slot].at("ret"), "HRESULT");
      EXPECT_EQ(parameter_list(method.parameters), abi_parameters(slots[slot]));
      if (method.compiled_slot >= 0) {
        EXPECT_EQ(method.compiled_slot, static_cast<std::ptrdiff_t>(slot));
      }
    }
    length[entry.name] = first + entry.methods.size();
    EXPECT_EQ(length[entry.name], slots.size()) << "methods missing at the end";
  }
}

// The parameter reading the check above relies on, on written cases.
TEST(EngineDeclarations, ReadsParameterLists) {
  struct Case {
    std::string_view written;
    Parameters expected;
  };
  const Case cases[] = {
      {"()", {}},
      {"(LPCWSTR uri)", {{"LPCWSTR", "uri"}}},
      {"(LPCWSTR const uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT const resourceContext)",
       {{"LPCWSTR const", "uri"}, {"COREWEBVIEW2_WEB_RESOURCE_CONTEXT const", "resourceContext"}}},
      {"(HWND parent, ICoreWebView2 * * view)", {{"HWND", "parent"}, {"ICoreWebView2**", "view"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(parameter_list(c.written), c.expected) << c.written;
}

}  // namespace
