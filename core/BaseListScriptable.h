#pragma once
// A data asset that is a list of entries (the stat icon list is one).
#include <cstddef>
#include <vector>

template <class T> class BaseListScriptable {
 public:
  std::vector<T> m_Details;

  virtual ~BaseListScriptable() = default;
  const T& Item(size_t index) const { return m_Details.at(index); }
  int Count() const { return static_cast<int>(m_Details.size()); }
};
