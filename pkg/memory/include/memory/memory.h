// Memory for huge documents: page faults on fresh memory dominate the cost of
// a conversion, so big buffers come from transparent huge pages, grow without
// copying, and give back the pages a pass has finished with.
#pragma once

#include <cstddef>
#include <string_view>

namespace memory {

// A growable byte buffer backed by anonymous mappings that ask for huge
// pages. Growing remaps instead of copying.
class Buffer {
 public:
  Buffer() = default;
  ~Buffer();
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  Buffer(Buffer&& other) noexcept;
  Buffer& operator=(Buffer&& other) noexcept;

  // Makes room for at least `extra` more bytes after size(); yields false,
  // with the buffer unchanged, when the system has no memory for it.
  bool TryReserve(std::size_t extra);
  // The same for callers that cannot go on without the memory: throws
  // std::bad_alloc.
  void Reserve(std::size_t extra);
  // The writable tail of `extra` bytes, reserved on demand; call Commit after.
  char* Tail(std::size_t extra) {
    if (capacity_ - size_ < extra) {
      Reserve(extra);
    }
    return data_ + size_;
  }
  void Commit(std::size_t n) { size_ += n; }
  // Empties the buffer, keeping its memory.
  void Clear() { size_ = 0; }
  void Append(std::string_view s) {
    char* p = Tail(s.size());
    if (!s.empty()) {
      __builtin_memcpy(p, s.data(), s.size());
    }
    size_ += s.size();
  }
  void Push(char c) {
    *Tail(1) = c;
    ++size_;
  }

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }
  // The bytes before `offset` are no longer read: the whole huge pages among
  // them go back to the system, and the caller must not read them again.
  // Sizes and views stay as they are.
  void Discard(std::size_t offset);
  // Gives the memory back.
  void Release();

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t discarded_ = 0;  // pages before this offset went back
};

}  // namespace memory
