// Decoding into rows: the walk with a sink that keeps only the cells of the
// shape's columns. A big document's top-level list is read in stretches on
// worker threads while the main walk reads the stretch before; the main walk
// takes each stretch over when it reaches its first element, and reads it
// itself when the stretch's walk failed or began where no element does.
#include "protojson/rows.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

#include "threads/threads.h"
#include "walk.h"

namespace protojson {

using google::protobuf::FieldDescriptor;
using internal::Field;
using internal::Lexer;
using internal::Token;

namespace {

constexpr int kOff = -1;
constexpr int kDocument = 0;
constexpr int kElement = 1;

struct Cell {
  int slot = -1;  // among the row's texts or flags; -1 for no cell
  bool flag = false;
};
struct Node {
  std::vector<int> child;  // by field index: the node of the message it holds
  std::vector<Cell> cell;  // by field index
};

// For every message on the way from the document to a column, which of its
// fields lead on and which fill a cell; and where each column's cells go.
struct Layout {
  explicit Layout(const RowShape& shape) : list(shape.list) {
    AddNode(shape.document);
    AddNode(shape.list->message_type());
    for (const auto& path : shape.columns) {
      int node = kElement;
      for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        int& next = nodes[static_cast<std::size_t>(node)].child[static_cast<std::size_t>(path[i]->index())];
        if (next == kOff) {
          next = AddNode(path[i]->message_type());
        }
        node = next;
      }
      const bool flag = path.back()->type() == FieldDescriptor::TYPE_BOOL;
      std::size_t& count = flag ? flag_columns : text_columns;
      nodes[static_cast<std::size_t>(node)].cell[static_cast<std::size_t>(path.back()->index())] = {
          static_cast<int>(count), flag};
      slots.push_back(count++);
    }
  }

  int AddNode(const google::protobuf::Descriptor* type) {
    const auto n = static_cast<std::size_t>(type->field_count());
    nodes.push_back(Node{std::vector<int>(n, kOff), std::vector<Cell>(n)});
    return static_cast<int>(nodes.size() - 1);
  }

  const FieldDescriptor* list;
  std::vector<Node> nodes;
  std::vector<std::size_t> slots;
  std::size_t text_columns = 0;
  std::size_t flag_columns = 0;
};

// An escaped text of a cell, decoded over its own escaped form once the
// whole document has been read: nothing is written into the input while a
// walk may still read it (a stretch's walk may have begun inside a string),
// and a failure shows positions in the input as it was written.
struct Deferred {
  std::size_t cell;   // among the part's texts
  std::size_t begin;  // of the escaped text, just past its opening quote
  std::size_t size;   // of the escaped text as written
};

}  // namespace

// Part's builder for the decoder: the friend that fills a Rows.
struct RowsBuilder {
  using Part = Rows::Part;
  static std::vector<Part>& Parts(Rows& rows) { return rows.parts_; }
  static void Finish(Rows& rows, const Layout& layout, memory::Buffer input) {
    rows.slots_ = layout.slots;
    rows.text_columns_ = layout.text_columns;
    rows.flag_columns_ = layout.flag_columns;
    rows.input_ = std::move(input);
    std::erase_if(rows.parts_, [](const Part& part) { return part.ends.size() == 0; });
    rows.size_ = 0;
    for (Part& part : rows.parts_) {
      part.first = rows.size_;
      part.count = part.ends.size();
      rows.size_ += part.count;
    }
  }
};

using Part = RowsBuilder::Part;
class TakeOvers;

// Fills one part with the cells of the rows its walk reads. Messages off
// the layout's ways are still walked (and checked) but leave no trace.
class RowSink {
 public:
  using Ref = int;  // a node of the layout; kOff for messages off its ways

  // The escaped texts of the part's cells go into `deferred`, to be
  // decoded once the document has been read.
  RowSink(const Layout& layout, Part* part, memory::Array<Deferred>* deferred, TakeOvers* take_overs = nullptr)
      : layout_(layout),
        part_(part),
        deferred_(deferred),
        take_overs_(take_overs),
        texts_(layout.text_columns),
        flags_(layout.flag_columns) {}

  Ref Root() { return kDocument; }
  Ref Child(Ref parent, const Field& field) {
    return parent == kOff ? kOff : layout_.nodes[static_cast<std::size_t>(parent)].child[Index(field)];
  }
  Ref Element(Ref parent, const Field& field) {
    if (parent != kDocument || field.descriptor != layout_.list) {
      return kOff;
    }
    std::fill(texts_.begin(), texts_.end(), std::string_view());
    std::fill(flags_.begin(), flags_.end(), false);
    return kElement;
  }
  void EndElement(Ref parent, const Field& field, std::size_t end) {
    if (parent == kDocument && field.descriptor == layout_.list) {
      part_->texts.Append(texts_.data(), texts_.size());
      for (bool flag : flags_) {
        part_->flags.Push(flag);
      }
      part_->ends.Push(end);
    }
  }
  [[gnu::always_inline]] void Text(Ref message, const Field& field, const Token& token, Lexer& /*lexer*/) {
    const Cell* cell = CellOf(message, field);
    if (cell == nullptr || cell->flag) {
      return;
    }
    const auto slot = static_cast<std::size_t>(cell->slot);
    texts_[slot] = token.str;
    if (token.escaped) {
      Defer(slot, token);
    }
  }

  void Flag(Ref message, const Field& field, bool value) {
    if (const Cell* cell = CellOf(message, field); cell != nullptr && cell->flag) {
      flags_[static_cast<std::size_t>(cell->slot)] = value;
    }
  }

  bool TakeOver(Ref parent, const Field& field, Lexer& lexer);

 private:
  static std::size_t Index(const Field& field) { return static_cast<std::size_t>(field.index); }

  // The cell a singular field of a message in the current row fills.
  const Cell* CellOf(Ref message, const Field& field) const {
    if (message < kElement || field.repeated) {
      return nullptr;
    }
    const Cell& cell = layout_.nodes[static_cast<std::size_t>(message)].cell[Index(field)];
    return cell.slot < 0 ? nullptr : &cell;
  }

  // The escaped text of a cell, kept as written until it is decoded where
  // it was written: the input is then all the memory the text takes.
  [[gnu::noinline]] void Defer(std::size_t slot, const Token& token) {
    deferred_->Push(Deferred{part_->ends.size() * layout_.text_columns + slot, token.pos + 1, token.str.size()});
  }

  const Layout& layout_;
  Part* part_;
  memory::Array<Deferred>* deferred_;
  TakeOvers* take_overs_;
  // Elements of lists other than the rows' until the main walk next tells
  // the stretches where it is.
  unsigned nested_left_ = internal::Lexer::kProgressTokens;
  std::vector<std::string_view> texts_;  // the row being read
  std::vector<bool> flags_;
};

namespace {

// One stretch of the top-level list, read by a walk of its own on a worker.
//
// Until the main walk reaches it, nothing says that a stretch began at an
// element of the list: its `{` may be inside a text, or an element of a
// list deeper down, where the rows it reads are never used. So a stretch
// keeps no more than twice the bytes it has read, and an eighth of its
// share besides, in rows and escaped cells: past that it ends at the next
// element, which the main walk reads on from when it takes the stretch
// over. A document's rows take less than that (an element is mostly more
// than its row's few views), except where elements are nearly empty and
// escapes abound.
struct alignas(64) Stretch {
  Stretch(const RowShape& shape, const Layout& layout, std::string_view text, std::size_t begin_at, std::size_t end_at)
      : begin(begin_at),
        end(end_at),
        slack((std::min(end_at, text.size()) - begin_at) / 8),
        sink(layout, &part, &deferred),
        walk(text, sink, shape.registry) {
    walk.lexer().OnProgress([](void* self, std::size_t /*pos*/) { return !static_cast<Stretch*>(self)->stop; }, this);
    worker = std::make_unique<threads::Worker>([this, &shape] {
      read = walk.Stretch(shape.document, shape.list, begin, end, stop,
                          [this](std::size_t pos) { return Kept() > 2 * (pos - begin) + slack; });
    });
  }
  // The bytes its rows and escaped cells take.
  std::size_t Kept() const {
    return part.texts.size() * sizeof(std::string_view) + part.flags.size() * sizeof(bool) +
           part.ends.size() * sizeof(std::size_t) + deferred.size() * sizeof(Deferred);
  }
  // Whether its rows are those the main walk would read from `begin` on.
  bool Usable() {
    worker->Join();
    return worker->started() && worker->completed() && read;
  }

  std::size_t begin;  // the opening brace of its first element
  std::size_t end;    // where the next stretch begins
  std::size_t slack;  // what its rows may take beyond twice what it read
  Part part;
  memory::Array<Deferred> deferred;
  RowSink sink;
  internal::Walk<RowSink> walk;
  bool read = false;
  std::atomic<bool> stop{false};
  std::unique_ptr<threads::Worker> worker;  // last: joined before the rest goes
};

// Whether the top-level list may have an element beginning at `i`, an
// opening brace: a comma before it and a closing brace before that, with
// only spaces between. (It may still be inside a string, or in a list
// deeper down: the main walk tells.)
bool MayBeginElement(std::string_view in, std::size_t i) {
  auto back_over_space = [&](std::size_t j) {
    while (j > 0 && (in[j - 1] == ' ' || in[j - 1] == '\n' || in[j - 1] == '\r' || in[j - 1] == '\t')) {
      --j;
    }
    return j;
  };
  std::size_t j = back_over_space(i);
  if (j == 0 || in[j - 1] != ',') {
    return false;
  }
  j = back_over_space(j - 1);
  return j > 0 && in[j - 1] == '}';
}

// Where the stretches begin: up to `split.threads - 1` of them, after the
// first, each at the first likely element at or after its share of the
// input.
std::vector<std::size_t> StretchBegins(std::string_view in, const Split& split) {
  std::vector<std::size_t> begins;
  const std::size_t stretch = std::max<std::size_t>(split.min_stretch, 1);
  const std::size_t count = std::min<std::size_t>(split.threads, in.size() / stretch);
  std::size_t from = 0;
  for (std::size_t k = 1; k < count; ++k) {
    from = std::max(from, in.size() / count * k);
    std::size_t i = in.find('{', from);
    while (i != std::string_view::npos && !MayBeginElement(in, i)) {
      i = in.find('{', i + 1);
    }
    if (i == std::string_view::npos) {
      break;
    }
    begins.push_back(i);
    from = i + 1;
  }
  return begins;
}

}  // namespace

// The stretches ahead of the main walk, in document order.
class TakeOvers {
 public:
  // Taken-over stretches add their parts to `parts`, and their escaped
  // cells to `deferred`, a list for each part.
  TakeOvers(std::vector<Part>& parts, std::vector<memory::Array<Deferred>>& deferred)
      : parts_(parts), deferred_(deferred) {}
  ~TakeOvers() { StopAll(); }
  TakeOvers(const TakeOvers&) = delete;
  TakeOvers& operator=(const TakeOvers&) = delete;

  void Add(std::unique_ptr<Stretch> stretch) {
    begins_.push_back(stretch->begin);
    stretches_.push_back(std::move(stretch));
  }
  // The stretches that begin before `end` will not be taken over: their
  // workers stop and end, and their memory goes back. So it is once the main
  // walk has read there elsewhere than at an element of the top-level list
  // (those stretches began where no element does).
  void DropBefore(std::size_t end) {
    while (next_ < begins_.size() && begins_[next_] < end) {
      Drop();
    }
  }
  // The escaped cells of the part TakeOver last yielded.
  memory::Array<Deferred>* LastDeferred() { return &deferred_.back(); }
  // The main walk has ended: the stretches it did not reach stop, all at
  // once, and go.
  void StopAll() {
    for (std::size_t i = next_; i < stretches_.size(); ++i) {
      stretches_[i]->stop = true;
    }
    for (; next_ < stretches_.size(); ++next_) {
      stretches_[next_].reset();
    }
  }

  // The main walk stands at an element of the top-level list: when a
  // stretch begins there and was read, its rows become the next part, with
  // its escaped cells, and `lexer` goes on from where it stopped. Yields
  // the part the main walk fills from then on, or null.
  Part* TakeOver(Lexer& lexer) {
    // Only the main walk's own memory is read here until a stretch is due:
    // the stretches' are being written by their workers.
    if (next_ == begins_.size()) {
      return nullptr;
    }
    const Token* next = lexer.PeekToken();
    if (next->pos < begins_[next_]) {
      return nullptr;
    }
    // Stretches the main walk went past began where no element does.
    DropBefore(next->pos);
    if (next_ == begins_.size() || !lexer.AtTopListElement(begins_[next_])) {
      return nullptr;
    }
    std::unique_ptr<Stretch> stretch = std::move(stretches_[next_++]);
    if (!stretch->Usable()) {
      return nullptr;
    }
    lexer.Resume(stretch->walk.lexer());
    parts_.push_back(std::move(stretch->part));
    deferred_.push_back(std::move(stretch->deferred));
    deferred_.emplace_back();
    return &parts_.emplace_back();
  }

 private:
  void Drop() {
    std::unique_ptr<Stretch> stretch = std::move(stretches_[next_++]);
    stretch->stop = true;
    stretch->worker->Join();
  }

  std::vector<Part>& parts_;
  std::vector<memory::Array<Deferred>>& deferred_;
  std::vector<std::unique_ptr<Stretch>> stretches_;
  std::vector<std::size_t> begins_;  // each stretch's
  std::size_t next_ = 0;
};

bool RowSink::TakeOver(Ref parent, const Field& field, Lexer& lexer) {
  if (take_overs_ == nullptr) {
    return false;
  }
  if (parent != kDocument || field.descriptor != layout_.list) {
    if (--nested_left_ == 0) {
      nested_left_ = Lexer::kProgressTokens;
      take_overs_->DropBefore(lexer.Offset() + 1);
    }
    return false;
  }
  Part* next = take_overs_->TakeOver(lexer);
  if (next == nullptr) {
    return false;
  }
  part_ = next;
  deferred_ = take_overs_->LastDeferred();
  return true;
}

void Rows::Release(std::size_t row) {
  if (row == 0 || row > size()) {
    return;
  }
  const Part& last = PartOf(row - 1);
  input_.Discard(last.ends[row - 1 - last.first]);
  for (Part& part : parts_) {
    if (part.first + part.count <= row) {
      part.texts = {};
      part.flags = {};
      part.ends = {};
    } else if (part.first < row) {
      part.texts.Discard((row - part.first) * text_columns_);
      part.flags.Discard((row - part.first) * flag_columns_);
      part.ends.Discard(row - part.first);
    }
  }
}

failure::Result<Rows> DecodeRows(memory::Buffer input, const RowShape& shape, Split split) {
  return failure::CatchingOutOfMemory(
      [&]() -> failure::Result<Rows> {
        const Layout layout(shape);
        Rows rows;
        std::vector<Part>& parts = RowsBuilder::Parts(rows);
        // The parts of the stretches and the main walk's own go here, and
        // beside each the escaped texts of its cells; room for all of them,
        // so that none moves while a sink fills it.
        const std::vector<std::size_t> begins = StretchBegins(input.view(), split);
        parts.reserve(2 * begins.size() + 1);
        std::vector<memory::Array<Deferred>> deferred;
        deferred.reserve(parts.capacity());
        TakeOvers take_overs(parts, deferred);
        for (std::size_t k = 0; k < begins.size(); ++k) {
          const std::size_t end = k + 1 < begins.size() ? begins[k + 1] : std::string_view::npos;
          take_overs.Add(std::make_unique<Stretch>(shape, layout, input.view(), begins[k], end));
        }
        RowSink sink(layout, &parts.emplace_back(), &deferred.emplace_back(), &take_overs);
        internal::Walk<RowSink> walk(input.view(), sink, shape.registry);
        if (!begins.empty()) {
          walk.lexer().OnProgress(
              [](void* stretches, std::size_t pos) {
                static_cast<TakeOvers*>(stretches)->DropBefore(pos + 1);
                return true;
              },
              &take_overs);
        }
        auto walked = walk.Document(shape.document);
        take_overs.StopAll();
        if (!walked) {
          return std::unexpected(std::move(walked.error()));
        }
        // Every walk has ended: the escaped texts are decoded where they
        // were written, part after part, each part's list freed as it goes.
        for (std::size_t i = 0; i < parts.size(); ++i) {
          for (std::size_t k = 0; k < deferred[i].size(); ++k) {
            const Deferred d = deferred[i][k];
            parts[i].texts.Set(d.cell, Lexer::UnescapeInPlace(input.data(), d.begin, d.size));
          }
          deferred[i] = {};
        }
        RowsBuilder::Finish(rows, layout, std::move(input));
        return rows;
      },
      internal::OutOfMemory);
}

}  // namespace protojson
