// Parser inputs copied into heap buffers of exactly their size, so that the
// sanitizers catch a read one past the end.
#pragma once

#include <cstring>
#include <memory>
#include <string_view>

namespace velmora::testing {

class ExactBuffer {
 public:
  explicit ExactBuffer(std::string_view text)
      : size_(text.size()), data_(std::make_unique<char[]>(text.size())) {
    if (size_ != 0) std::memcpy(data_.get(), text.data(), size_);
  }
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> data_;
};

}  // namespace velmora::testing
