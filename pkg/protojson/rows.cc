// Decoding into rows: the walk with a sink that keeps only the cells of the
// shape's columns.
#include "protojson/rows.h"

#include <algorithm>
#include <cstring>

#include "walk.h"

namespace protojson {

using google::protobuf::FieldDescriptor;
using internal::Field;

// Knows, for every message on the way from the document to a column, which
// of its fields lead on and which fill a cell. Messages off those ways are
// still walked (and checked) but leave no trace.
class RowSink {
 public:
  using Ref = int;  // a node of the shape; kOff for messages off its ways

  // `input` is the document's text, writable: escaped texts of cells are
  // decoded over their own escaped forms.
  RowSink(Rows& rows, const RowShape& shape, char* input) : rows_(rows), list_(shape.list), input_(input) {
    AddNode(shape.document);
    AddNode(shape.list->message_type());
    for (std::size_t c = 0; c < shape.columns.size(); ++c) {
      const auto& path = shape.columns[c];
      int node = kElement;
      for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        int& next = nodes_[static_cast<std::size_t>(node)].child[static_cast<std::size_t>(path[i]->index())];
        if (next == kOff) {
          next = AddNode(path[i]->message_type());
        }
        node = next;
      }
      const bool flag = path.back()->type() == FieldDescriptor::TYPE_BOOL;
      std::size_t& count = flag ? rows_.flag_columns_ : rows_.text_columns_;
      nodes_[static_cast<std::size_t>(node)].cell[static_cast<std::size_t>(path.back()->index())] = {
          static_cast<int>(count), flag};
      rows_.slots_.push_back(count++);
    }
    texts_.resize(rows_.text_columns_);
    flags_.resize(rows_.flag_columns_);
  }

  // The rows keep the input their cells view.
  void KeepInput(memory::Buffer input) { rows_.input_ = std::move(input); }

  Ref Root() { return kDocument; }
  Ref Child(Ref parent, const Field& field) {
    return parent == kOff ? kOff : nodes_[static_cast<std::size_t>(parent)].child[Index(field)];
  }
  Ref Element(Ref parent, const Field& field) {
    if (parent != kDocument || field.descriptor != list_) {
      return kOff;
    }
    std::fill(texts_.begin(), texts_.end(), std::string_view());
    std::fill(flags_.begin(), flags_.end(), false);
    return kElement;
  }
  void EndElement(Ref parent, const Field& field, std::size_t end) {
    if (parent == kDocument && field.descriptor == list_) {
      rows_.texts_.Append(texts_.data(), texts_.size());
      for (bool flag : flags_) {
        rows_.flags_.Push(flag);
      }
      rows_.ends_.Push(end);
    }
  }
  [[gnu::always_inline]] void Text(Ref message, const Field& field, const internal::Token& token,
                                   internal::Lexer& lexer) {
    const Cell* cell = CellOf(message, field);
    if (cell == nullptr || cell->flag) {
      return;
    }
    const auto slot = static_cast<std::size_t>(cell->slot);
    texts_[slot] = token.escaped ? Unescape(token, lexer) : token.str;
  }

  void Flag(Ref message, const Field& field, bool value) {
    if (const Cell* cell = CellOf(message, field); cell != nullptr && cell->flag) {
      flags_[static_cast<std::size_t>(cell->slot)] = value;
    }
  }

 private:
  static constexpr int kOff = -1;
  static constexpr int kDocument = 0;
  static constexpr int kElement = 1;

  struct Cell {
    int slot = -1;  // among the row's texts or flags; -1 for no cell
    bool flag = false;
  };
  struct Node {
    std::vector<int> child;  // by field index: the node of the message it holds
    std::vector<Cell> cell;  // by field index
  };

  int AddNode(const google::protobuf::Descriptor* type) {
    const auto n = static_cast<std::size_t>(type->field_count());
    nodes_.push_back(Node{std::vector<int>(n, kOff), std::vector<Cell>(n)});
    return static_cast<int>(nodes_.size() - 1);
  }
  static std::size_t Index(const Field& field) { return static_cast<std::size_t>(field.index); }

  // The cell a singular field of a message in the current row fills.
  const Cell* CellOf(Ref message, const Field& field) const {
    if (message < kElement || field.repeated) {
      return nullptr;
    }
    const Cell& cell = nodes_[static_cast<std::size_t>(message)].cell[Index(field)];
    return cell.slot < 0 ? nullptr : &cell;
  }

  // The escaped text of a cell, decoded where it was written: the document
  // is read forwards, so nothing reads the escaped form again, and the
  // input is then all the memory the text takes.
  [[gnu::noinline]] std::string_view Unescape(const internal::Token& token, internal::Lexer& lexer) {
    return lexer.UnescapeInPlace(token, input_);
  }

  Rows& rows_;
  const FieldDescriptor* list_;
  std::vector<Node> nodes_;
  std::vector<std::string_view> texts_;  // the row being read
  std::vector<bool> flags_;
  char* input_;
};

void Rows::Release(std::size_t row) {
  if (row == 0 || row > size()) {
    return;
  }
  input_.Discard(ends_[row - 1]);
  texts_.Discard(row * text_columns_);
  flags_.Discard(row * flag_columns_);
  ends_.Discard(row);
}

failure::Result<Rows> DecodeRows(memory::Buffer input, const RowShape& shape) {
  return failure::CatchingOutOfMemory(
      [&]() -> failure::Result<Rows> {
        Rows rows;
        RowSink sink(rows, shape, input.data());
        internal::Walk<RowSink> walk(input.view(), sink);
        if (auto walked = walk.Document(shape.document); !walked) {
          return std::unexpected(std::move(walked.error()));
        }
        sink.KeepInput(std::move(input));
        return rows;
      },
      internal::OutOfMemory);
}

}  // namespace protojson
