// The usual document read straight into a table, without a message tree:
// one row per element of the document's list of messages, one cell per
// chosen field. Acceptance and failure texts are exactly those of Decode.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "failure/failure.h"
#include "memory/memory.h"

namespace protojson {

// Decoded texts that do not stand as they are in the input (they had
// escapes) are kept in chunks of this size; a text longer than a quarter
// chunk gets a block of its own. The build sets the size (1 MiB; the fuzz
// build makes it small so that short inputs reach every boundary).
inline constexpr std::size_t kRowStoreChunk = RULESHIFT_ROW_STORE_CHUNK;

// What becomes a table: the document's message type, its list field whose
// elements are the rows, and the columns, each a path of fields from the
// element's message to a string or bool field.
struct RowShape {
  const google::protobuf::Descriptor* document = nullptr;
  const google::protobuf::FieldDescriptor* list = nullptr;
  std::vector<std::vector<const google::protobuf::FieldDescriptor*>> columns;
};

// The rows of one document. A string cell holds the decoded text (empty
// when the field, or a message on its path, was absent); a bool cell is
// read with Flag. Cells view the kept input, a store of unescaped texts,
// or, for the rare document that only the exact decoder takes, its message.
class Rows {
 public:
  Rows() = default;
  Rows(Rows&&) noexcept = default;
  Rows& operator=(Rows&&) noexcept = default;
  ~Rows();

  std::size_t size() const { return ends_.size() / sizeof(std::size_t); }
  std::size_t columns() const { return columns_; }
  std::string_view Cell(std::size_t row, std::size_t column) const {
    return reinterpret_cast<const std::string_view*>(cells_.data())[row * columns_ + column];
  }
  // A bool cell holds "true" or "false".
  bool Flag(std::size_t row, std::size_t column) const { return Cell(row, column).size() == kTrue.size(); }
  // Whether the fast reader took the document (no message tree was built).
  bool fast() const { return message_ == nullptr; }

  // Rows before `row` are done with: the memory they and the input before
  // them take goes back, in whole huge pages.
  void Release(std::size_t row);

 private:
  friend class RowBuilder;
  static constexpr std::string_view kTrue = "true";
  static constexpr std::string_view kFalse = "false";

  std::size_t columns_ = 0;
  memory::Buffer input_;
  memory::Buffer cells_;  // std::string_view per cell, row after row
  memory::Buffer ends_;   // per row, the input offset just past its element
  std::vector<std::unique_ptr<char[]>> store_;
  std::unique_ptr<google::protobuf::Message> message_;
};

// Whether two tables hold the same cells.
bool SameCells(const Rows& a, const Rows& b);

// Decodes `input` as Decode does with the default options (unknown members
// discarded, registry of generated types, nesting limit 10000) and yields
// the table. The rows keep the input.
failure::Result<Rows> DecodeRows(memory::Buffer input, const RowShape& shape);

// The same table taken from a message of the shape's document type; the
// cells view its strings, so it must outlive the rows.
Rows RowsOf(const google::protobuf::Message& document, const RowShape& shape);

}  // namespace protojson
