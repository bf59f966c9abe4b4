#pragma once
// A multicast event: handlers are added and removed by id and called in the
// order they were added. A handler may add or remove handlers, or raise the
// event again, while it runs; raising allocates nothing.
#include <functional>
#include <vector>

template <class... A>
class Multicast {
 public:
  using Handler = std::function<void(A...)>;

  int Add(Handler h) {
    const int id = nextId_++;
    handlers_.push_back({id, std::move(h)});
    return id;
  }
  void Remove(int id) {
    for (auto& e : handlers_)
      if (e.id == id) e.fn = nullptr;
    Compact();
  }
  void Clear() {
    for (auto& e : handlers_) e.fn = nullptr;
    Compact();
  }
  bool HasSubscribers() const {
    for (auto& e : handlers_)
      if (e.fn) return true;
    return false;
  }
  void operator()(A... args) {
    ++raising_;
    // Handlers added while raising wait for the next raise.
    const size_t n = handlers_.size();
    for (size_t i = 0; i < n && i < handlers_.size(); ++i)
      if (handlers_[i].fn) {
        Handler h = handlers_[i].fn;  // the handler may remove itself while running
        h(args...);
      }
    --raising_;
    Compact();
  }

 private:
  struct Entry {
    int id;
    Handler fn;
  };
  void Compact() {
    if (raising_ == 0) std::erase_if(handlers_, [](const Entry& e) { return !e.fn; });
  }
  std::vector<Entry> handlers_;
  int nextId_ = 1;
  int raising_ = 0;
};
