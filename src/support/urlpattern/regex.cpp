// Engine choice. URL patterns compile to ECMAScript regular expressions with
// the "v" flag. Measured on the 369 cases of WPT urlpatterntestdata.json
// (targets urlpattern_pass_count_pcre2 / _stdregex in tests/conformance/urlpattern):
//
// - std::regex, ECMAScript grammar, given the standard's pattern text as is:
//   362 of 369. It lacks named groups ("(?<x>a)" fails to compile), lookbehind,
//   \u{...} and v-flag class set operations ("[[a-z]--a]", "[\d&&[0-1]]"),
//   accepts what unicode mode rejects ("\m", "\H"), works on bytes rather than
//   code points, and reports errors by throwing.
// - PCRE2 given the same text unchanged: 344 of 369 ("[^]" does not compile,
//   no set operations, "(?R)" and "\H" are accepted).
// - PCRE2 (libpcre2-8, PCRE2_UTF | PCRE2_DOLLAR_ENDONLY |
//   PCRE2_MATCH_UNSET_BACKREF, PCRE2_CASELESS for ignoreCase) behind
//   regex_translator.cpp, which parses the ECMAScript syntax, rejects what a
//   v-flag engine rejects and rewrites what differs (ASCII \d \w, ECMAScript \s,
//   "." without line terminators, \u{...}, set operations, named groups by
//   number, empty iterations of quantified groups): 369 of 369. PCRE2 also
//   brings a JIT and a match limit against runaway backtracking.
//
// PCRE2 with the translator it is. Defining VELMORA_URLPATTERN_STD_REGEX swaps
// in std::regex; only the comparison program does that.
#include "support/urlpattern/regex.h"

#include "support/urlpattern/error.h"

#ifdef VELMORA_URLPATTERN_STD_REGEX
#include <regex>
#else
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "support/urlpattern/regex_translator.h"
#endif

namespace velmora::urlpattern {

#ifndef VELMORA_URLPATTERN_STD_REGEX

namespace {

// Backtracking steps allowed per match; a pattern that needs more does not match.
constexpr std::uint32_t kMatchLimit = 10'000'000;

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextDeleter {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

pcre2_match_context* match_context() {
  static const std::unique_ptr<pcre2_match_context, MatchContextDeleter> kContext = [] {
    std::unique_ptr<pcre2_match_context, MatchContextDeleter> created(
        pcre2_match_context_create(nullptr));
    if (created) pcre2_set_match_limit(created.get(), kMatchLimit);
    return created;
  }();
  return kContext.get();
}

}  // namespace

struct Regex::Compiled {
  std::unique_ptr<pcre2_code, CodeDeleter> code;
  std::uint32_t capture_count = 0;
  std::vector<Translation::GroupRange> empty_means_unset;

  // Runs the match; returns the match data on success.
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> match(std::string_view subject) const {
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
        pcre2_match_data_create_from_pattern(code.get(), nullptr));
    if (!data) return nullptr;
    const int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                               subject.size(), 0, 0, data.get(), match_context());
    if (rc < 0) return nullptr;
    return data;
  }
};

Expected<Regex, PatternError> Regex::create(std::string_view ecmascript_pattern,
                                            IgnoreCase ignore_case) {
  auto translated = translate_ecmascript_regexp(ecmascript_pattern);
  if (!translated) return Unexpected(std::move(translated).error());
  std::uint32_t options =
      PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_UNSET_BACKREF | PCRE2_NEVER_BACKSLASH_C;
  if (ignore_case == IgnoreCase::kYes) options |= PCRE2_CASELESS;
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  std::unique_ptr<pcre2_code, CodeDeleter> code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated->pattern.data()),
                    translated->pattern.size(), options, &error_code, &error_offset, nullptr));
  if (!code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error_code, message, sizeof message);
    return pattern_error("invalid regular expression '" + std::string(ecmascript_pattern) +
                         "': " + reinterpret_cast<const char*>(message));
  }
  // NOTE: without a JIT (an unsupported platform) matching falls back to the interpreter.
  pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
  auto compiled = std::make_unique<Compiled>();
  pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &compiled->capture_count);
  compiled->code = std::move(code);
  compiled->empty_means_unset = std::move(translated->empty_means_unset);
  return Regex(std::move(compiled));
}

std::optional<std::vector<std::optional<std::string>>> Regex::exec(std::string_view subject) const {
  auto data = compiled_->match(subject);
  if (!data) return std::nullopt;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  std::vector<std::optional<std::string>> captures;
  captures.reserve(compiled_->capture_count);
  for (std::uint32_t i = 1; i <= compiled_->capture_count; ++i) {
    const PCRE2_SIZE start = ovector[std::size_t{2} * i];
    const PCRE2_SIZE end = ovector[(std::size_t{2} * i) + 1];
    if (start == PCRE2_UNSET) {
      captures.emplace_back();
    } else {
      captures.emplace_back(std::string(subject.substr(start, end - start)));
    }
  }
  for (const auto& range : compiled_->empty_means_unset) {
    if (range.first > captures.size() || !captures[range.first - 1] ||
        !captures[range.first - 1]->empty()) {
      continue;
    }
    for (std::size_t i = range.first; i <= range.last && i <= captures.size(); ++i) {
      captures[i - 1].reset();
    }
  }
  return captures;
}

bool Regex::test(std::string_view subject) const {
  // NOTE: a test needs no captures; one per-thread block of a single pair
  // saves an allocation per component (PCRE2 reports 0 pairs but still a match).
  thread_local const std::unique_ptr<pcre2_match_data, MatchDataDeleter> kPairData(
      pcre2_match_data_create(1, nullptr));
  if (!kPairData) return compiled_->match(subject) != nullptr;
  return pcre2_match(compiled_->code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                     subject.size(), 0, 0, kPairData.get(), match_context()) >= 0;
}

#else  // VELMORA_URLPATTERN_STD_REGEX

struct Regex::Compiled {
  std::regex regex;
};

Expected<Regex, PatternError> Regex::create(std::string_view ecmascript_pattern,
                                            IgnoreCase ignore_case) {
  auto flags = std::regex::ECMAScript;
  if (ignore_case == IgnoreCase::kYes) flags |= std::regex::icase;
  auto compiled = std::make_unique<Compiled>();
  try {
    compiled->regex = std::regex(ecmascript_pattern.begin(), ecmascript_pattern.end(), flags);
  } catch (const std::regex_error& error) {
    return pattern_error("invalid regular expression '" + std::string(ecmascript_pattern) +
                         "': " + error.what());
  }
  return Regex(std::move(compiled));
}

std::optional<std::vector<std::optional<std::string>>> Regex::exec(std::string_view subject) const {
  std::match_results<std::string_view::const_iterator> match;
  try {
    if (!std::regex_search(subject.begin(), subject.end(), match, compiled_->regex)) {
      return std::nullopt;
    }
  } catch (const std::regex_error&) {
    return std::nullopt;
  }
  std::vector<std::optional<std::string>> captures;
  for (std::size_t i = 1; i < match.size(); ++i) {
    if (match[i].matched) {
      captures.emplace_back(match[i].str());
    } else {
      captures.emplace_back();
    }
  }
  return captures;
}

bool Regex::test(std::string_view subject) const { return exec(subject).has_value(); }

#endif

Regex::Regex(std::unique_ptr<Compiled> compiled) : compiled_(std::move(compiled)) {}
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;
Regex::~Regex() = default;

}  // namespace velmora::urlpattern
