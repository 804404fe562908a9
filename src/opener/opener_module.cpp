#include "opener/opener_module.h"

#include "opener/click_script.h"

namespace velmora::opener {

runtime::ModuleRegistration make_module(LinkInterception interception) {
  runtime::ModuleRegistration module{std::string(kRegistrationName), std::nullopt};
  if (interception == LinkInterception::On) module.page_script = std::string(kClickScript);
  return module;
}

}  // namespace velmora::opener
