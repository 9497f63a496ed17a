// A cache of a fixed number of values: a dictionary plus a ring of key slots, so that the
// oldest entry is evicted first. The cache owns its values and frees them through Free.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace graphics {

template <class Key, class Value, class Free>
class TkwValueCacheManager {
 public:
  explicit TkwValueCacheManager(std::size_t capacity) : FRing(capacity) {}
  ~TkwValueCacheManager() { Clear(); }
  TkwValueCacheManager(const TkwValueCacheManager&) = delete;
  TkwValueCacheManager& operator=(const TkwValueCacheManager&) = delete;

  // The value for the key, made by `create` when the key is new.
  template <class Create>
  Value Get(const Key& key, Create create) {
    if (auto found = FValues.find(key); found != FValues.end()) return found->second;
    Slot& slot = FRing[FCursor];
    if (slot.used) {
      if (auto old = FValues.find(slot.key); old != FValues.end()) {
        Free{}(old->second);
        FValues.erase(old);
      }
    }
    Value value = create(key);
    FValues.emplace(key, value);
    slot = {key, true};
    FCursor = (FCursor + 1) % FRing.size();
    return value;
  }

  bool Contains(const Key& key) const { return FValues.count(key) != 0; }
  std::size_t Count() const { return FValues.size(); }

  void Clear() {
    for (auto& entry : FValues) Free{}(entry.second);
    FValues.clear();
    for (Slot& slot : FRing) slot.used = false;
    FCursor = 0;
  }

 private:
  struct Slot {
    Key key{};
    bool used = false;
  };
  std::unordered_map<Key, Value> FValues;
  std::vector<Slot> FRing;
  std::size_t FCursor = 0;
};

}  // namespace graphics
