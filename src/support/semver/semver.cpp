/*
 * Splits a version text into three numbers and two optional suffixes, checks each part and puts a
 * Version back together as text. parse cuts off the build metadata, then the pre-release, and
 * reads the numbers before it checks the suffixes, so a bad number is reported first. The first
 * failure ends the parse with a message that names the part. Since leading zeros and empty
 * suffixes are refused, to_string gives back exactly the text that parse accepted.
 */
#include "support/semver/semver.h"

#include <limits>
#include <optional>

#include "support/text/ascii.h"

namespace velmora::semver {
namespace {

bool is_identifier_char(char c) { return text::is_ascii_alphanumeric(c) || c == '-'; }

// <numeric identifier> ::= "0" | <positive digit> <digits>, within uint64.
Expected<std::uint64_t> parse_numeric(std::string_view digits, std::string_view what) {
  if (digits.empty()) return make_error("empty " + std::string(what) + " version number");
  std::uint64_t value = 0;
  for (char c : digits) {
    if (!text::is_ascii_digit(c)) {
      return make_error("invalid character '" + std::string(1, c) + "' in " + std::string(what) +
                        " version number");
    }
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, as unsigned overflow would wrap silently. With value
    // 1844674407370955161 a next digit 5 still fits and gives the uint64 maximum, while 6 is
    // refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
      return make_error(std::string(what) + " version number " + std::string(digits) +
                        " is too large");
    }
    value = value * 10 + digit;
  }
  // Checked after the loop, so "01x" is reported for its character rather than its zero. A single
  // "0" is valid.
  if (digits.size() > 1 && digits.front() == '0') {
    return make_error(std::string(what) + " version number " + std::string(digits) +
                      " has a leading zero");
  }
  return value;
}

enum class Section { kPreRelease, kBuild };

// Dot-separated identifiers, none empty; numeric pre-release identifiers
// must not carry leading zeros, build identifiers may.
Status check_identifiers(std::string_view identifiers, Section section) {
  const std::string what = section == Section::kPreRelease ? "pre-release" : "build metadata";
  if (identifiers.empty()) return make_error("empty " + what);
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = identifiers.find('.', start);
    const std::string_view id = identifiers.substr(
        start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Also catches a dot at either end: for "rc." start equals the length, where substr still
    // gives an empty view instead of throwing.
    if (id.empty()) return make_error("empty identifier in " + what);
    bool numeric = true;
    for (char c : id) {
      if (!is_identifier_char(c)) {
        return make_error("invalid character '" + std::string(1, c) + "' in " + what);
      }
      numeric = numeric && text::is_ascii_digit(c);
    }
    if (section == Section::kPreRelease && numeric && id.size() > 1 && id.front() == '0') {
      return make_error("numeric pre-release identifier " + std::string(id) +
                        " has a leading zero");
    }
    if (dot == std::string_view::npos) return {};
    start = dot + 1;
  }
}

}  // namespace

Expected<Version> parse(std::string_view text) {
  if (text.empty()) return make_error("empty version");

  Version version;
  std::string_view core = text;
  // Optional, so that a missing suffix differs from an empty one: "1.0.0" is accepted, "1.0.0-"
  // fails as an empty pre-release.
  std::optional<std::string_view> pre_release;
  std::optional<std::string_view> build;

  // Build metadata starts at the first "+"; a pre-release at the first "-"
  // before it (later hyphens belong to identifiers).
  if (const std::size_t plus = core.find('+'); plus != std::string_view::npos) {
    // "1.2.3-rc-1+b-2" gives build "b-2" first, then pre-release "rc-1" and core "1.2.3".
    // Searching for the hyphen first would split "1.0.0+b-2" inside its build.
    build = core.substr(plus + 1);
    core = core.substr(0, plus);
  }
  if (const std::size_t minus = core.find('-'); minus != std::string_view::npos) {
    pre_release = core.substr(minus + 1);
    core = core.substr(0, minus);
  }

  static constexpr std::string_view kNames[] = {"major", "minor", "patch"};
  std::uint64_t* const fields[] = {&version.major, &version.minor, &version.patch};
  std::size_t start = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t dot = core.find('.', start);
    const bool last = i == 2;
    // "1.2" stops at i = 1 and is said to lack the patch number. The index i + 1 stays in range
    // because the last pass is excluded.
    if (!last && dot == std::string_view::npos) {
      return make_error("version " + std::string(text) + " lacks a " + std::string(kNames[i + 1]) +
                        " version number");
    }
    if (last && dot != std::string_view::npos) {
      return make_error("version " + std::string(text) + " has more than three version numbers");
    }
    const std::string_view piece = last ? core.substr(start) : core.substr(start, dot - start);
    auto number = parse_numeric(piece, kNames[i]);
    if (!number) return Unexpected(std::move(number).error());
    *fields[i] = *number;
    // On the last pass dot is npos and the sum wraps to 0, which is not read again.
    start = dot + 1;
  }

  if (pre_release) {
    if (auto status = check_identifiers(*pre_release, Section::kPreRelease); !status) {
      return Unexpected(std::move(status).error());
    }
    version.pre_release = std::string(*pre_release);
  }
  if (build) {
    if (auto status = check_identifiers(*build, Section::kBuild); !status) {
      return Unexpected(std::move(status).error());
    }
    version.build = std::string(*build);
  }
  return version;
}

std::string to_string(const Version& version) {
  std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                     std::to_string(version.patch);
  // An empty string stands for an absent suffix, so no stray "-" or "+" is written.
  if (!version.pre_release.empty()) text += "-" + version.pre_release;
  if (!version.build.empty()) text += "+" + version.build;
  return text;
}

}  // namespace velmora::semver
