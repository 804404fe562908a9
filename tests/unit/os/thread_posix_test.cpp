// The thread primitive as the system sees it: the stack it applied, the name
// it kept, and its refusals passed on with the system's description.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "platform/os/thread.h"
#include "thread_facts.h"

namespace velmora::platform {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

TEST(Thread, RunsTheWorkOnANewThreadWithTheStackAndNameAsked) {
  struct Case {
    const char* name;
    std::size_t stack_size;
    const char* name_kept;  // the system keeps 15 characters
  };
  // Growing sizes: the system may hand a new thread the larger stack of an
  // ended one, which would hide the size asked for.
  const Case cases[] = {
      {"w", 1 * kMiB, "w"},
      {"sixteen-chars-xy", 3 * kMiB, "sixteen-chars-x"},
      {"gen-app-context", 8 * kMiB, "gen-app-context"},
  };
  for (const auto& c : cases) {
    probe::ThreadFacts facts;
    std::thread::id ran_on;
    auto ran = run_on_thread_and_join(c.name, c.stack_size, [&] {
      facts = probe::current_thread_facts();
      ran_on = std::this_thread::get_id();
    });
    ASSERT_TRUE(ran) << c.name << ": " << ran.error().message;
    EXPECT_NE(ran_on, std::thread::id()) << c.name;
    EXPECT_NE(ran_on, std::this_thread::get_id()) << c.name;
    EXPECT_EQ(facts.stack_size, c.stack_size) << c.name;
    EXPECT_EQ(facts.name, c.name_kept) << c.name;
  }
}

TEST(Thread, ARefusedThreadRunsNothingAndSaysWhy) {
  struct Case {
    std::size_t stack_size;
    const char* description;
  };
  const Case cases[] = {
      {1, "Invalid argument"},                             // below the smallest stack
      {SIZE_MAX / 2, "Resource temporarily unavailable"},  // more than any address space
  };
  for (const auto& c : cases) {
    bool ran_work = false;
    auto ran = run_on_thread_and_join("refused", c.stack_size, [&] { ran_work = true; });
    ASSERT_FALSE(ran) << c.stack_size;
    EXPECT_EQ(ran.error().message, c.description);
    EXPECT_FALSE(ran_work);
  }
}

}  // namespace
}  // namespace velmora::platform
