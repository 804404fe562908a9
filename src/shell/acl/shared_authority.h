// The access authority behind the one lock the shell keeps for it. The
// request gate holds the lock while it resolves a request; a running module
// command takes it again to read its scopes.
#pragma once

#include <mutex>
#include <utility>

#include "shell/acl/access_authority.h"

namespace velmora::acl {

class SharedAuthority {
 public:
  explicit SharedAuthority(AccessAuthority authority) : authority_(std::move(authority)) {}

  // Runs `read` with the authority while holding the lock.
  template <typename Read>
  decltype(auto) with_lock(Read&& read) {
    std::lock_guard lock(mutex_);
    return std::forward<Read>(read)(authority_);
  }

 private:
  std::mutex mutex_;
  AccessAuthority authority_;
};

}  // namespace velmora::acl
