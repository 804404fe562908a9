// The hash-and-displace scheme of the embedded asset table, shared by the
// build-time table builder and the run-time lookup.
//
// One seeded 64-bit hash of a key gives three 32-bit values: g picks the
// key's bucket, and the bucket's displacement (d1, d2) turns f1 and f2 into
// the key's slot, (f1 * d1 + f2 + d2) mod slot count. The builder chooses a
// seed and one displacement per bucket so that every stored key lands in a
// slot of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmora::assets {

struct Displacement {
  std::uint32_t d1 = 0;
  std::uint32_t d2 = 0;
};

struct KeyHash {
  std::uint32_t g = 0;
  std::uint32_t f1 = 0;
  std::uint32_t f2 = 0;
};

namespace detail {

// The 64-bit finaliser of MurmurHash3: every input bit reaches every output bit.
constexpr std::uint64_t mix64(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

}  // namespace detail

// FNV-1a over the key's bytes, started from the seed and finished with a
// full mix; a second mix gives f2.
constexpr KeyHash hash_key(std::string_view key, std::uint64_t seed) {
  std::uint64_t h = 0xCBF29CE484222325ull ^ detail::mix64(seed);
  for (const char c : key) {
    h ^= static_cast<std::uint8_t>(c);
    h *= 0x100000001B3ull;
  }
  h = detail::mix64(h ^ key.size());
  const std::uint64_t second = detail::mix64(h + 0x9E3779B97F4A7C15ull);
  return {static_cast<std::uint32_t>(h >> 32), static_cast<std::uint32_t>(h),
          static_cast<std::uint32_t>(second >> 32)};
}

// Requires bucket_count > 0.
constexpr std::size_t bucket_of(const KeyHash& hash, std::size_t bucket_count) {
  return hash.g % bucket_count;
}

// Requires slot_count > 0. Wraps modulo 2^64 on both sides alike.
constexpr std::size_t slot_of(const KeyHash& hash, Displacement displacement,
                              std::size_t slot_count) {
  const std::uint64_t mixed = std::uint64_t{hash.f1} * displacement.d1 + hash.f2 + displacement.d2;
  return static_cast<std::size_t>(mixed % slot_count);
}

}  // namespace velmora::assets
