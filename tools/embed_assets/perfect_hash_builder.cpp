/*
 * Searches for a hash layout in which every key has a slot of its own and no slot is left over.
 * Keys are first hashed into buckets, then each bucket gets a pair of displacements that sends its
 * keys to free slots. If one bucket cannot be placed, the whole attempt is dropped and the next
 * seed starts afresh. Nothing is random, so the same keys in the same order give the same layout.
 */
#include "perfect_hash_builder.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace velmora::assets {
namespace {

constexpr std::size_t kKeysPerBucket = 5;
constexpr std::uint64_t kSeedTries = 64;
constexpr std::size_t kNoKey = std::numeric_limits<std::size_t>::max();

// Places every bucket, largest first, at the first displacement whose slots
// are free and distinct; gives up when some bucket finds none.
std::optional<PerfectHashLayout> try_seed(std::span<const std::string> keys, std::uint64_t seed) {
  const std::size_t slot_count = keys.size();
  // 12 keys give 2 buckets; 3 keys would give 0, which is raised to 1.
  const std::size_t bucket_count = std::max<std::size_t>(1, slot_count / kKeysPerBucket);

  std::vector<KeyHash> hashes;
  hashes.reserve(keys.size());
  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    hashes.push_back(hash_key(keys[i], seed));
    buckets[bucket_of(hashes.back(), bucket_count)].push_back(i);
  }
  std::vector<std::size_t> order(bucket_count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Big buckets need several free slots at once, so they go first while the table is still empty.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  PerfectHashLayout layout{seed, std::vector<Displacement>(bucket_count),
                           std::vector<std::size_t>(slot_count, kNoKey)};
  std::vector<std::size_t> slots;
  for (const std::size_t bucket : order) {
    // Sizes only fall along the order, so the remaining buckets are empty too and keep their
    // default displacement.
    if (buckets[bucket].empty()) break;
    bool placed = false;
    const auto limit = static_cast<std::uint32_t>(std::min<std::size_t>(slot_count, 1u << 20));
    for (std::uint32_t d1 = 0; d1 < limit && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < limit && !placed; ++d2) {
        const Displacement displacement{d1, d2};
        slots.clear();
        for (const std::size_t key : buckets[bucket]) {
          const std::size_t slot = slot_of(hashes[key], displacement, slot_count);
          if (layout.slot_keys[slot] != kNoKey ||
              std::find(slots.begin(), slots.end(), slot) != slots.end()) {
            break;
          }
          slots.push_back(slot);
        }
        // A short list means a slot was taken or repeated. The layout is written only after this
        // check, so there is nothing to undo.
        if (slots.size() != buckets[bucket].size()) continue;
        for (std::size_t i = 0; i < slots.size(); ++i) {
          layout.slot_keys[slots[i]] = buckets[bucket][i];
        }
        layout.displacements[bucket] = displacement;
        placed = true;
      }
    }
    if (!placed) return std::nullopt;
  }
  return layout;
}

}  // namespace

Expected<PerfectHashLayout> build_perfect_hash(std::span<const std::string> keys) {
  std::unordered_set<std::string_view> seen;
  // Equal keys hash alike under every seed, so no attempt could separate them.
  for (const std::string& key : keys) {
    if (!seen.insert(key).second) return make_error("duplicate asset key \"" + key + "\"");
  }
  if (keys.empty()) return PerfectHashLayout{};
  for (std::uint64_t seed = 0; seed < kSeedTries; ++seed) {
    if (auto layout = try_seed(keys, seed)) return *std::move(layout);
  }
  return make_error("no perfect-hash layout found for " + std::to_string(keys.size()) +
                    " keys after " + std::to_string(kSeedTries) + " seeds");
}

}  // namespace velmora::assets
