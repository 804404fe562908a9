// A page request as either transport's parser delivers it: the request for
// the gate, and the envelope the transport carried it in.
#pragma once

#include <cstdint>
#include <string>

#include "shell/acl/request.h"

namespace velmora::bridge {

// What a transport carries beside the request: where its reply goes in the
// page, and the key that lets it in.
struct Envelope {
  std::uint32_t callback = 0;  // id of the page's success callback
  std::uint32_t error = 0;     // id of its error callback
  std::string invoke_key;      // tested before the gate sees the request
};

struct PageRequest {
  Envelope envelope;
  // The parser fills in everything but the labels, which are the bound web
  // view's.
  acl::Request request;
};

}  // namespace velmora::bridge
