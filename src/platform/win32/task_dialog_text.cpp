#include "platform/win32/task_dialog_text.h"

namespace velmora::platform::win32 {

std::string task_dialog_content(const ErrorDialog& dialog) {
  std::string text = dialog.text;
  if (dialog.link_placeholder.empty()) return text;
  const auto at = text.find(dialog.link_placeholder);
  if (at == std::string::npos) return text;
  // The markup has no escapes; a quote would end the address early.
  std::string href;
  for (const char c : dialog.link_url) href += c == '"' ? std::string("%22") : std::string(1, c);
  text.replace(at, dialog.link_placeholder.size(),
               "<A HREF=\"" + href + "\">" + dialog.link_placeholder + "</A>");
  return text;
}

}  // namespace velmora::platform::win32
