#pragma once
// Plug-in resources that the page holds by id (an update handle, for example) until it closes
// them with "plugin:resources|close".

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace kelu::shell {

class ResourceTable {
 public:
  std::uint64_t add(std::shared_ptr<void> resource) {
    std::lock_guard lock(mutex_);
    std::uint64_t id = next_++;
    items_.emplace(id, std::move(resource));
    return id;
  }
  template <typename T>
  std::shared_ptr<T> get(std::uint64_t id) const {
    std::lock_guard lock(mutex_);
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }
  void close(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    items_.erase(id);
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::uint64_t, std::shared_ptr<void>> items_;
  std::uint64_t next_ = 1;
};

// The process-wide table.
inline ResourceTable& resources() {
  static ResourceTable table;
  return table;
}

}  // namespace kelu::shell
