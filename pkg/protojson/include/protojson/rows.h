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
struct RowShape {
  const google::protobuf::Descriptor* document = nullptr;
  const google::protobuf::FieldDescriptor* list = nullptr;
  std::vector<std::vector<const google::protobuf::FieldDescriptor*>> columns;
};

// The rows of one document. A text cell holds the decoded text, empty when
// the field, or a message on its path, was absent or null; a bool cell is
// false then. Text cells view the kept input, where an escaped text is
// decoded over its own escaped form.
class Rows {
 public:
  std::size_t size() const { return ends_.size(); }
  std::size_t columns() const { return slots_.size(); }
  // The cell of a string column.
  std::string_view Cell(std::size_t row, std::size_t column) const {
    return texts_[row * text_columns_ + slots_[column]];
  }
  // The cell of a bool column.
  bool Flag(std::size_t row, std::size_t column) const { return flags_[row * flag_columns_ + slots_[column]]; }

  // Rows before `row` are done with: the memory they and the input before
  // them take goes back, in whole huge pages.
  void Release(std::size_t row);

 private:
  friend class RowSink;

  std::vector<std::size_t> slots_;  // per column, its place among the row's texts or flags
  std::size_t text_columns_ = 0;
  std::size_t flag_columns_ = 0;
  memory::Buffer input_;
  memory::Array<std::string_view> texts_;  // row after row
  memory::Array<bool> flags_;              // row after row
  memory::Array<std::size_t> ends_;        // per row, the input offset just past its element
};

// Decodes `input` as Decode does and yields the table. The rows keep the
// input.
failure::Result<Rows> DecodeRows(memory::Buffer input, const RowShape& shape);

}  // namespace protojson
