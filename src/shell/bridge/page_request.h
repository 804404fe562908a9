// A page request as either transport delivers it, before the invoke-key
// test: the command, the two callback ids, the invoke key it carries, the
// address of the page that sent it, and its body and headers.
#pragma once

#include <cstdint>
#include <string>

#include "shell/acl/request.h"
#include "support/url/url.h"

namespace velmora::bridge {

struct PageRequest {
  std::string command;
  std::uint32_t callback = 0;  // id of the success callback
  std::uint32_t error = 0;     // id of the error callback
  std::string invoke_key;
  url::Url url;  // of the page that sent it
  acl::RequestBody body;
  acl::RequestHeaders headers;
};

}  // namespace velmora::bridge
