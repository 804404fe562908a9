/*
 * Gives a piece of work its own POSIX thread with a chosen stack size and blocks the caller until
 * that thread ends.
 */
#include "platform/os/thread.h"

#include <pthread.h>

#include <string>
#include <system_error>

namespace velmora::platform {
namespace {

struct ThreadStart {
  std::function<void()> work;
  std::string name;
};

void* thread_main(void* argument) {
  auto* start = static_cast<ThreadStart*>(argument);
  // Linux limits thread names to 15 characters.
  pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
  start->work();
  return nullptr;
}

}  // namespace

Status run_on_thread_and_join(std::string_view name, std::size_t stack_size,
                              std::function<void()> work) {
  pthread_attr_t attributes;
  if (int error = pthread_attr_init(&attributes); error != 0) {
    return make_error(std::generic_category().message(error));
  }
  // The pthread calls return their error number and do not set errno, so the returned value is
  // what gets described.
  if (int error = pthread_attr_setstacksize(&attributes, stack_size); error != 0) {
    pthread_attr_destroy(&attributes);
    return make_error(std::generic_category().message(error));
  }
  // The new thread gets only a pointer to this local, which stays valid because the join below
  // holds this frame until the thread has ended.
  ThreadStart start{std::move(work), std::string(name)};
  pthread_t thread;
  const int created = pthread_create(&thread, &attributes, thread_main, &start);
  pthread_attr_destroy(&attributes);
  if (created != 0) return make_error(std::generic_category().message(created));
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace velmora::platform
