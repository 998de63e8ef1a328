// The plan: how every decision of a run is written, learnt from the
// encoder's own rendering of two sample decisions and cut around their
// texts, and a document of rows written through it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/convert.h"
#include "failure/failure.h"
#include "memory/memory.h"
#include "write_pool.h"

namespace cmd {

class Plan {
 public:
  // Learns how decisions with `shared` are written.
  explicit Plan(const SharedValues& shared);

  // The failure that every document with at least one decision meets: a
  // shared value that is not valid UTF-8.
  const std::optional<failure::Failure>& failure() const { return failure_; }
  // Whether the rendering could be cut; when not, documents are written
  // from their message tree.
  bool usable() const { return usable_; }

  // The room that Render needs in its buffer to write in pieces of
  // `chunk` bytes: a piece of the plan and a slice of a cell always fit.
  std::size_t Room(std::size_t chunk) const;
  // The most bytes a document of `rows` rows can take whose texts together
  // are `text_bytes` long (each escaped into at most six bytes a byte).
  std::size_t MostBytes(std::size_t rows, std::size_t text_bytes) const;
  // Renders the document of `checks` (at least one row) into the pool's
  // buffer, each of whose buffers has Room(chunk), and hands it on whenever
  // a row ends with `chunk` bytes or more (and within a cell too long for
  // the room), giving back the memory of the rows behind it. Allocates
  // nothing: only the pool's writes can fail, and then the rendering stops.
  void Render(Checks& checks, WritePool& pool, std::size_t chunk) const;

 private:
  bool Cut(std::string_view text, bool first, bool second, const std::string& marker);

  std::optional<failure::Failure> failure_;
  bool usable_ = false;
  std::string head_;                    // before the first row
  std::vector<std::size_t> slots_;      // the column each text slot shows, in text order
  std::vector<std::string> inner_;      // between a row's slots
  std::array<std::string, 2> between_;  // after a row and before the next, by its flag
  std::array<std::string, 2> tail_;     // after the last row, by its flag
};

}  // namespace cmd
