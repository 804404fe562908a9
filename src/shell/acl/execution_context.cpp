/*
 * Builds remote contexts and tests origins against a context, where a null pattern means local.
 */
#include "shell/acl/execution_context.h"

namespace velmora::acl {

ExecutionContext ExecutionContext::remote(urlpattern::UrlPattern pattern) {
  return ExecutionContext(std::make_shared<const urlpattern::UrlPattern>(std::move(pattern)));
}

bool ExecutionContext::matches(const RequestOrigin& origin) const {
  if (!pattern_) return origin.kind == OriginKind::kLocal;
  // A remote origin without a URL matches no context.
  return origin.kind == OriginKind::kRemote && origin.url && pattern_->test(*origin.url);
}

}  // namespace velmora::acl
