// The operating system's services on Windows: random bytes, the local
// application-data folder, the display language, the error dialog and
// opening addresses, paths and folders with the system's handlers.
#pragma once

#include "platform/platform.h"

namespace velmora::platform::win32 {

class Win32OsServices final : public OsServices {
 public:
  Status random_bytes(std::span<std::uint8_t> out) override;
  std::optional<std::filesystem::path> local_app_data_folder() override;
  Status probe_folder_writable(const std::filesystem::path& folder) override;
  std::string ui_language() override;
  Status show_error_dialog(const ErrorDialog& dialog) override;
  Status open_url(std::string_view url, const std::optional<std::string>& with) override;
  Status open_path(std::string_view path, const std::optional<std::string>& with) override;
  Status reveal_items(const std::filesystem::path& folder,
                      const std::vector<std::filesystem::path>& items) override;
  void release_free_memory() override;
};

}  // namespace velmora::platform::win32
