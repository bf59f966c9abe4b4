#pragma once
// Range queries over the keys of a sorted map.
#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

namespace Qelvar::DefaultExtensions {

class SortedListExtensions {
 public:
  // The key's index when present, else the bitwise complement of where it would go.
  template <class Map, class Key, class Less = std::less<>>
  static int BinarySearch(const Map& list, const Key& key, Less less = {}) {
    int lo = 0, hi = static_cast<int>(list.size()) - 1;
    auto keyAt = [&list](int i) -> const auto& { return std::next(list.begin(), i)->first; };
    while (lo <= hi) {
      const int mid = lo + (hi - lo) / 2;
      const auto& k = keyAt(mid);
      if (less(k, key))
        lo = mid + 1;
      else if (less(key, k))
        hi = mid - 1;
      else
        return mid;
    }
    return ~lo;
  }
  // The keys from the first not below `low` up to `high`, `high` itself included when present.
  template <class Map, class Key, class Less = std::less<>>
  static std::vector<typename Map::key_type> GetKeyRangeBetween(const Map& list, const Key& low, const Key& high,
                                                                Less less = {}) {
    std::vector<typename Map::key_type> out;
    int first = BinarySearch(list, low, less);
    if (first < 0) first = ~first;
    int last = BinarySearch(list, high, less);
    last = last < 0 ? ~last : last + 1;
    for (auto it = std::next(list.begin(), std::min<int>(first, static_cast<int>(list.size())));
         first < last && it != list.end(); ++it, ++first)
      out.push_back(it->first);
    return out;
  }
};

}  // namespace Qelvar::DefaultExtensions
