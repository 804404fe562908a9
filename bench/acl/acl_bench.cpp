// The request gate's decision on a refused module command: classify the
// origin, lock, resolve against the catalogue and the empty grant set, and
// build the refusal. Goal: well under 1 µs per request.
#include <benchmark/benchmark.h>

#include <string>

#include "permissions/catalogue.h"
#include "shell/acl/request_gate.h"
#include "shell/scheme_names.h"

namespace {

using namespace velmora;

struct Fixture {
  acl::SharedAuthority authority{acl::AccessAuthority(permissions::build_catalogue(), {})};
  acl::ModuleRegistry modules;
  acl::NoAppCommands app;
  acl::RequestGate gate{authority,
                        modules,
                        app,
                        {platform::CustomSchemeForm::kHttpLocalhostHost,
                         std::string(shell::kAppLocalScheme),
                         {std::string(shell::kAppLocalScheme), std::string(shell::kIpcScheme)}}};
};

acl::Request make_request(std::string_view page) {
  return {"plugin:opener|open_url", "main", "main", url::parse(page).value(),
          nlohmann::json::object(), {}};
}

// The gate takes its request by value: each round pays for the copy of the
// request, as a transport hands over a fresh one.
void refuse(benchmark::State& state, std::string_view page) {
  Fixture fixture;
  const acl::Request request = make_request(page);
  for (auto _ : state) {
    fixture.gate.judge(request, [](acl::Reply reply) { benchmark::DoNotOptimize(reply); });
  }
}

void BM_RefuseRemotePage(benchmark::State& state) {
  refuse(state, "https://localhost:47443/capsules/today");
}
BENCHMARK(BM_RefuseRemotePage);

void BM_RefuseLocalPage(benchmark::State& state) {
  refuse(state, "http://velmora.localhost/index.html");
}
BENCHMARK(BM_RefuseLocalPage);

}  // namespace
