#include "shell/acl/execution_context.h"

namespace velmora::acl {

ExecutionContext ExecutionContext::remote(urlpattern::UrlPattern pattern) {
  return ExecutionContext(std::make_shared<const urlpattern::UrlPattern>(std::move(pattern)));
}

bool ExecutionContext::matches(const RequestOrigin& origin) const {
  if (!pattern_) return origin.kind == OriginKind::Local;
  return origin.kind == OriginKind::Remote && origin.url && pattern_->test(*origin.url);
}

}  // namespace velmora::acl
