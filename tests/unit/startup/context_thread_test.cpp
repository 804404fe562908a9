// The context-creation thread as the system sees it: its stack, its name,
// and the fatal stop when the system refuses it.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "startup_fixture.h"
#include "thread_facts.h"

// GCC says so with a macro, clang with a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_ADDRESS_SANITIZER 1
#endif
#endif

namespace velmora {
namespace {

using startup_testing::Fixture;
using startup_testing::good_context;

TEST(ContextThread, BuildsTheContextOnAThreadOfItsOwnWithAnEightMebibyteStack) {
  Fixture f;
  probe::ThreadFacts facts;
  std::thread::id built_on;
  auto watched = [&, build = good_context()] {
    facts = probe::current_thread_facts();
    built_on = std::this_thread::get_id();
    return build();
  };
  ASSERT_EQ(run_with(std::move(f.backend), watched), std::nullopt);
  EXPECT_NE(built_on, std::thread::id());
  EXPECT_NE(built_on, std::this_thread::get_id());
  EXPECT_EQ(facts.stack_size, 8'388'608u);
  EXPECT_EQ(facts.name, "gen-app-context");
}

// The address space is capped below what an 8 MiB stack needs, so the system
// refuses the thread. The builder would write a line of its own if it ran.
TEST(ContextThreadDeathTest, ARefusedThreadIsAFatalStopWithTheSystemsReason) {
#if defined(VELMORA_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the address sanitizer needs far more address space than the cap leaves";
#endif
  // A fresh process: no stack kept for reuse from an earlier test's thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto noisy = [build = good_context()] {
    std::fputs("the context builder ran\n", stderr);
    return build();
  };
  EXPECT_EXIT(
      {
        Fixture f;
        probe::cap_address_space(4 * 1024 * 1024);
        if (auto report = run_with(std::move(f.backend), noisy)) fatal_stop(*report);
      },
      ::testing::ExitedWithCode(101),
      "^unable to create thread with 8MiB stack: Resource temporarily unavailable\n$");
}

}  // namespace
}  // namespace velmora
