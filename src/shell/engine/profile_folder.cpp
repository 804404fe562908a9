/*
 * Works out where the web engine's profile lives and makes sure that folder exists on disk.
 */
#include <system_error>

#include "shell/engine/engine_environment.h"
#include "support/text/path_text.h"

namespace velmora::engine {

std::optional<std::filesystem::path> profile_folder(
    const std::optional<std::filesystem::path>& local_app_data, std::string_view identifier) {
  if (!local_app_data) return std::nullopt;
  return *local_app_data / std::filesystem::path(identifier);
}

Status ensure_profile_folder(const std::filesystem::path& folder) {
  std::error_code error;
  // An error from this check is not reported: the result is then false, and create_directories
  // below sets `error` afresh.
  if (std::filesystem::is_directory(folder, error)) return {};
  std::filesystem::create_directories(folder, error);
  if (error) {
    return make_error("cannot create the profile folder " + text::path_to_utf8(folder) + ": " +
                      error.message());
  }
  return {};
}

}  // namespace velmora::engine
