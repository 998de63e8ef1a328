// Memory for huge documents: page faults on fresh memory dominate the cost of
// a conversion, so big buffers come from transparent huge pages, grow without
// copying, and give back the pages a pass has finished with.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <type_traits>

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
  // The writable tail of `extra` bytes, reserved on demand; call Commit after.
  char* Tail(std::size_t extra) {
    if (capacity_ - size_ < extra) {
      Reserve(extra);
    }
    return data_ + size_;
  }
  void Commit(std::size_t n) { size_ += n; }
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

  // Empties the buffer and keeps its room.
  void Clear() { size_ = 0; }
  std::size_t capacity() const { return capacity_; }

  const char* data() const { return data_; }
  char* data() { return data_; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }
  // The bytes before `offset` are no longer read: the whole huge pages among
  // them go back to the system, and the caller must not read them again.
  // Sizes and views stay as they are.
  void Discard(std::size_t offset);
  // Gives the memory back.
  void Release();

 private:
  // TryReserve for callers that cannot go on without the memory: throws
  // std::bad_alloc.
  void Reserve(std::size_t extra);

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t discarded_ = 0;  // pages before this offset went back
};

// A growable array of values of a trivially copyable type on a Buffer: the
// values are copied in and out as bytes, so the buffer's memory never needs
// to be read as another type.
template <typename T>
class Array {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  std::size_t size() const { return bytes_.size() / sizeof(T); }
  void Push(const T& value) {
    std::memcpy(bytes_.Tail(sizeof(T)), &value, sizeof(T));
    bytes_.Commit(sizeof(T));
  }
  // Appends `n` values from `values`.
  void Append(const T* values, std::size_t n) {
    if (n > 0) {
      std::memcpy(bytes_.Tail(n * sizeof(T)), values, n * sizeof(T));
      bytes_.Commit(n * sizeof(T));
    }
  }
  T operator[](std::size_t i) const {
    T value;
    std::memcpy(&value, bytes_.data() + i * sizeof(T), sizeof(T));
    return value;
  }
  void Set(std::size_t i, const T& value) { std::memcpy(bytes_.data() + i * sizeof(T), &value, sizeof(T)); }
  // The values before `count` are no longer read (Buffer::Discard).
  void Discard(std::size_t count) { bytes_.Discard(count * sizeof(T)); }

 private:
  Buffer bytes_;
};

// Memory ran out where the caller cannot go on. Where the platform unwinds,
// this throws std::bad_alloc up to the nearest RunCatchingOutOfMemory; where
// it cannot (WebAssembly, built without exceptions), it ends the process at
// once with "cannot allocate memory" on standard error and status 1, as a
// caught failure would.
[[noreturn]] void RanOut();

// Makes the threads the process starts take their memory from the heap the
// main thread uses, not from heaps of their own: where the system gives
// every thread a heap (glibc reserves 64 MiB of address space for each), a
// machine of many cores could leave a bounded address space (ulimit -v) too
// small for a document that one thread converts within it. Called once at
// start-up, before any thread starts.
void ShareOneHeap();

// Runs `body(context)`; false when memory ran out inside it (its objects are
// gone with the unwinding), true otherwise.
bool RunCatchingOutOfMemory(void (*body)(void*), void* context);

}  // namespace memory
