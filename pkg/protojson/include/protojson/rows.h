// The usual document read straight into a table, without a message tree:
// one row per element of the document's list of messages, one cell per
// chosen field. The document is read by the decoder's own walk, so
// acceptance and failure texts are exactly those of Decode.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include <google/protobuf/descriptor.h>

#include "failure/failure.h"
#include "memory/memory.h"

namespace protojson {

// What becomes a table: the document's message type, its list field whose
// elements are the rows, and the columns, each a path of fields from the
// element's message to a singular string or bool field.
// Bracketed keys are looked up in what `registry` yields, asked only when a
// key needs it; without one, in the pool of the document's type.
struct RowShape {
  const google::protobuf::Descriptor* document = nullptr;
  const google::protobuf::FieldDescriptor* list = nullptr;
  std::vector<std::vector<const google::protobuf::FieldDescriptor*>> columns;
  const google::protobuf::DescriptorPool* (*registry)() = nullptr;
};

// The rows of one document. A text cell holds the decoded text, empty when
// the field, or a message on its path, was absent or null; a bool cell is
// false then. Text cells view the kept input, where an escaped text is
// decoded over its own escaped form.
class Rows {
 public:
  std::size_t size() const { return size_; }
  std::size_t columns() const { return slots_.size(); }
  // How many walks read the rows: more than one when stretches of the
  // list were read on other threads and taken over.
  std::size_t parts() const { return parts_.size(); }
  // The bytes of the kept input, which every text cell is part of: no
  // row's texts together take more.
  std::size_t input_size() const { return input_.size(); }
  // The cell of a string column.
  std::string_view Cell(std::size_t row, std::size_t column) const {
    const Part& part = PartOf(row);
    return part.texts[(row - part.first) * text_columns_ + slots_[column]];
  }
  // The cell of a bool column.
  bool Flag(std::size_t row, std::size_t column) const {
    const Part& part = PartOf(row);
    return part.flags[(row - part.first) * flag_columns_ + slots_[column]];
  }

  // Rows before `row` are done with: the memory they and the input before
  // them take goes back, in whole huge pages.
  void Release(std::size_t row);

 private:
  friend class RowSink;
  friend struct RowsBuilder;

  // The rows one walk read, one after another: a document read in
  // stretches has a part per stretch, in document order.
  struct Part {
    std::size_t first = 0;  // the row it starts with
    std::size_t count = 0;
    memory::Array<std::string_view> texts;  // row after row
    memory::Array<bool> flags;              // row after row
    memory::Array<std::size_t> ends;        // per row, the input offset just past its element
  };
  // Parts are few (one per stretch): the last one that starts at or before
  // `row`.
  const Part& PartOf(std::size_t row) const {
    std::size_t i = parts_.size() - 1;
    while (parts_[i].first > row) {
      --i;
    }
    return parts_[i];
  }

  std::vector<std::size_t> slots_;  // per column, its place among the row's texts or flags
  std::size_t text_columns_ = 0;
  std::size_t flag_columns_ = 0;
  std::size_t size_ = 0;
  memory::Buffer input_;
  std::vector<Part> parts_;  // not empty when size_ > 0
};

// How a document may be read on several threads at once: its top-level
// list split into up to `threads` stretches of at least `min_stretch`
// bytes, each read by a walk of its own while the one before it is read.
// The rows and every failure are those of a single walk whatever the split.
struct Split {
  static constexpr std::size_t kMinStretch = std::size_t{1} << 20;
  unsigned threads = 1;
  std::size_t min_stretch = kMinStretch;
};

// Decodes `input` as Decode does and yields the table. The rows keep the
// input.
failure::Result<Rows> DecodeRows(memory::Buffer input, const RowShape& shape, Split split = {});

}  // namespace protojson
