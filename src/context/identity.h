// The program's identity and the other fixed texts of its configuration.
#pragma once

#include <array>
#include <string_view>

namespace velmora::context {

inline constexpr std::string_view kProductName = "Velmora";
inline constexpr std::string_view kVersionText = "1.0.0";
inline constexpr std::string_view kIdentifier = "com.zorvan.capsule";

// Package information, referenced for the life of the program.
inline constexpr std::string_view kAuthors = "zorvan";
inline constexpr std::string_view kDescription = "Velmora · AI 时间胶囊";
inline constexpr std::string_view kPackageName = "zorvan";

// The folder whose files make up the embedded asset table, relative to the
// folder of the configuration.
inline constexpr std::string_view kFrontendFolder = "../dist";

// The icon set, in the order the packagers read it.
inline constexpr std::array<std::string_view, 5> kBundleIcons = {
    "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
    "icons/icon.icns", "icons/icon.ico",
};

}  // namespace velmora::context
