// Translation of ECMAScript regular expressions (the "v" flag, as the URL
// Pattern Standard compiles them) into PCRE2 syntax with the same meaning.
// The translator is also the validator: it rejects what an ECMAScript engine
// rejects in unicode sets mode, so that errors surface when a pattern is
// created. See regex.cpp for the choice of engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/expected.h"
#include "support/urlpattern/urlpattern.h"

namespace velmora::urlpattern {

struct Translation {
  std::string pattern;  // PCRE2 syntax; capturing groups keep their numbers
  // Ranges [first, last] of capture numbers: when capture `first` is the empty
  // string, all of them are to be reported unset (see the quantifier note).
  struct GroupRange {
    std::size_t first = 0;
    std::size_t last = 0;
  };
  std::vector<GroupRange> empty_means_unset;
};

// Returns the PCRE2 pattern (for PCRE2_UTF | PCRE2_DOLLAR_ENDONLY |
// PCRE2_MATCH_UNSET_BACKREF) or an error naming the offending construct.
//
// Deliberate differences from ECMAScript, all outside what URL patterns
// generate themselves:
// - lookbehind bodies must have a bounded length (PCRE2 10.42 rejects others);
// - a group name may be used only once, even in different alternatives;
// - backreferences to a group that comes later, or sits in another
//   alternative, never match in PCRE2 but match the empty string in ECMAScript;
// - an empty iteration of a quantified group is undone only when the group is
//   the quantified atom itself, e.g. "(a*)?" but not "(?:(a*))?";
// - with the "m" modifier, only U+000A counts as a line terminator;
// - under ignoreCase, set operations (--, &&, [^...]) fold case per operand.
Expected<Translation, PatternError> translate_ecmascript_regexp(std::string_view pattern);

}  // namespace velmora::urlpattern
