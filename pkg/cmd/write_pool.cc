// The write pool: pieces written in order on a queue's thread, each from a
// buffer of its own, while the next is filled.
#include "write_pool.h"

#include <algorithm>
#include <utility>

namespace cmd {

WritePool::WritePool(std::span<memory::Buffer> buffers, const Write& write) : out_(buffers.front()), write_(&write) {
  const std::span<memory::Buffer> waiting = buffers.subspan(1, std::min(buffers.size() - 1, kWaitingPieces));
  for (memory::Buffer& buffer : waiting) {
    slots_[slot_count_++].text = &buffer;
  }
  if (slot_count_ > 0) {
    queue_.emplace();
    if (!queue_->started()) {
      queue_.reset();
    }
  }
}

WritePool::~WritePool() {
  (void)Finish();
}

void WritePool::WaitFor(std::size_t count) {
  const bool completed = queue_->WaitFor(count);
  for (; checked_ < count; ++checked_) {
    failure::Status status = std::exchange(slots_[checked_ % slot_count_].status, {});
    if (status_ && !status) {
      status_ = std::move(status);
    }
  }
  // A write that threw (memory ran out inside it) has no status of its own.
  if (status_ && !completed) {
    status_ = std::unexpected(failure::Failure{failure::kOutOfMemory});
  }
}

void WritePool::Flush() {
  if (status_ && out_.size() > 0) {
    if (!queue_) {
      status_ = (*write_)(out_.view());
    } else {
      // The buffer handed on slot_count_ pieces ago is free once its piece
      // is written.
      Slot& slot = slots_[pushed_ % slot_count_];
      if (pushed_ >= slot_count_) {
        WaitFor(pushed_ - slot_count_ + 1);
      }
      if (status_) {
        std::swap(out_, *slot.text);
        // Two pointers, which a std::function keeps without allocating.
        // A piece is written only after every write before it returned
        // success: one that fails, or throws, stops the writes after it.
        queue_->Push([pool = this, piece = &slot] {
          if (!pool->writes_succeed_) {
            return;
          }
          pool->writes_succeed_ = false;  // until this write returns success
          piece->status = (*pool->write_)(piece->text->view());
          pool->writes_succeed_ = piece->status.has_value();
        });
        ++pushed_;
      }
    }
  }
  out_.Clear();
}

failure::Status WritePool::Finish() {
  if (queue_) {
    WaitFor(pushed_);
  }
  return status_;
}

}  // namespace cmd
