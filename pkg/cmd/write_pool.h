// The pieces of a document handed on to be written in order: on a thread of
// their own while the next are filled, where there are buffers for them to
// wait in and a thread starts; otherwise each is written as it is handed on.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "cmd/convert.h"
#include "failure/failure.h"
#include "memory/memory.h"
#include "threads/threads.h"

namespace cmd {

// The most pieces that wait to be written while the next is filled.
inline constexpr std::size_t kWaitingPieces = 2;

class WritePool {
 public:
  // Fills the first of `buffers`; up to kWaitingPieces more hold the pieces
  // waiting to be written. Every buffer keeps its room for the next piece.
  WritePool(std::span<memory::Buffer> buffers, const Write& write);
  // Waits for the writes of every piece handed on.
  ~WritePool();
  WritePool(const WritePool&) = delete;
  WritePool& operator=(const WritePool&) = delete;

  // The buffer to fill: the same object throughout, empty after Flush.
  memory::Buffer& out() { return out_; }
  // Hands what out() holds on to be written, if anything, unless a write
  // has failed; then out() is empty. Waits for the oldest piece when every
  // buffer holds one.
  void Flush();
  // Whether every write that ended so far succeeded: once not, nothing
  // more is written and filling may stop.
  bool ok() const { return status_.has_value(); }
  // Waits for every piece handed on; the first failure among the writes.
  failure::Status Finish();

 private:
  // A piece handed on, and the status of its write once it has ended.
  struct Slot {
    memory::Buffer* text = nullptr;
    failure::Status status;
  };
  void WaitFor(std::size_t count);

  memory::Buffer& out_;
  const Write* write_;
  std::array<Slot, kWaitingPieces> slots_;
  std::size_t slot_count_ = 0;
  std::optional<threads::Queue> queue_;
  std::size_t pushed_ = 0;
  std::size_t checked_ = 0;
  bool writes_succeed_ = true;  // the queue's thread's own
  failure::Status status_;
};

}  // namespace cmd
