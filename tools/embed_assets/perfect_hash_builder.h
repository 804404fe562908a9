// Builds the hash-and-displace layout of shell/assets/perfect_hash.h for a
// set of keys. Used by the embedding tool and by the lookup's tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/assets/perfect_hash.h"
#include "support/expected.h"

namespace velmora::assets {

struct PerfectHashLayout {
  std::uint64_t seed = 0;
  std::vector<Displacement> displacements;  // one per bucket
  std::vector<std::size_t> slot_keys;       // slot -> index into the keys
};

// A layout with one slot per key and one bucket per five keys (at least
// one). Fails on duplicate keys, or when no seed of a fixed number of tries
// separates the keys.
Expected<PerfectHashLayout> build_perfect_hash(std::span<const std::string> keys);

}  // namespace velmora::assets
