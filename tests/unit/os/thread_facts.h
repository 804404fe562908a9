// What the system says about the calling thread, and a way to make it
// refuse new thread stacks, for tests of the thread primitive and of the
// threads the program starts.
#pragma once

#include <cstddef>
#include <string>

namespace velmora::probe {

struct ThreadFacts {
  std::size_t stack_size = 0;  // as the system applied it
  std::string name;            // as the system kept it
};

ThreadFacts current_thread_facts();

// Caps this process's address space at what it uses now plus `headroom`
// bytes, so that a thread stack larger than that cannot be mapped. Meant for
// a death test's child process, which ends with the test.
void cap_address_space(std::size_t headroom);

}  // namespace velmora::probe
