// Where a granted command may run: in local pages, or in remote pages whose
// URL a URL pattern matches.
#pragma once

#include <cstdint>
#include <memory>

#include "shell/acl/origin.h"
#include "support/urlpattern/urlpattern.h"

namespace velmora::acl {

class ExecutionContext {
 public:
  static ExecutionContext local() { return ExecutionContext(nullptr); }
  static ExecutionContext remote(urlpattern::UrlPattern pattern);

  OriginKind kind() const { return pattern_ ? OriginKind::kRemote : OriginKind::kLocal; }
  // The pattern of a remote context; null for a local one.
  const urlpattern::UrlPattern* pattern() const { return pattern_.get(); }

  // A local context matches only local origins; a remote one only remote
  // origins whose URL its pattern matches.
  bool matches(const RequestOrigin& origin) const;

 private:
  // Shared, so that resolved commands copy cheaply; the pattern never changes.
  explicit ExecutionContext(std::shared_ptr<const urlpattern::UrlPattern> pattern)
      : pattern_(std::move(pattern)) {}
  std::shared_ptr<const urlpattern::UrlPattern> pattern_;
};

}  // namespace velmora::acl
