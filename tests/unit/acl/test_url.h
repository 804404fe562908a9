// Parsing helpers for the access authority's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "shell/acl/execution_context.h"
#include "support/url/url.h"
#include "support/urlpattern/urlpattern.h"

namespace velmora::acl::testing {

inline url::Url parse_url(const std::string& text) {
  auto parsed = url::parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? std::move(parsed).value() : url::Url{};
}

inline ExecutionContext remote(const std::string& pattern) {
  auto compiled = urlpattern::UrlPattern::create(pattern);
  if (!compiled) {
    ADD_FAILURE() << pattern << ": " << compiled.error().message;
    return ExecutionContext::local();
  }
  return ExecutionContext::remote(std::move(compiled).value());
}

}  // namespace velmora::acl::testing
