/*
 * Reads the calling thread's stack size and name through pthread, leaving zero or an empty text
 * for what cannot be read, and limits the process's address space to its present use plus a
 * headroom.
 */
#include "thread_facts.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <fstream>

namespace velmora::probe {

ThreadFacts current_thread_facts() {
  ThreadFacts facts;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &facts.stack_size);
    pthread_attr_destroy(&attributes);
  }
  std::array<char, 64> name{};
  if (pthread_getname_np(pthread_self(), name.data(), name.size()) == 0) facts.name = name.data();
  return facts;
}

void cap_address_space(std::size_t headroom) {
  std::size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;  // first field: the whole address space
  const auto in_use = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Soft and hard limit are both lowered, so an unprivileged process cannot raise the cap again.
  const rlimit cap{in_use + headroom, in_use + headroom};
  setrlimit(RLIMIT_AS, &cap);
}

}  // namespace velmora::probe
