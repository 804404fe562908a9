// A fake backend for one start of the run routine, and what it saw.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "context/context_builder.h"
#include "lib/run.h"
#include "platform/fake/fake_backend.h"
#include "shell/assets/embedded_assets.h"

namespace velmora::startup_testing {

using platform::fake::FakeBackend;

// The shell owns the backend and releases it before run_with returns; what
// the test reads afterwards is copied out just before that.
struct Fixture {
  std::unique_ptr<FakeBackend> backend = std::make_unique<FakeBackend>();
  FakeBackend* fake = backend.get();
  std::vector<std::string> journal;
  std::vector<platform::ErrorDialog> dialogs;

  Fixture() {
    fake->fake_os().app_data =
        std::filesystem::temp_directory_path() / "velmora-startup-test" / "local";
    fake->before_destruction = [this](FakeBackend& done) {
      journal = done.journal;
      dialogs = done.fake_os().dialogs_shown;
    };
  }
};

inline ContextBuilder good_context() {
  return [] { return context::build_context(assets::embedded_asset_table()); };
}

}  // namespace velmora::startup_testing
