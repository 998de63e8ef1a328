// The fast reader of the usual document: one forward pass with the decoder's
// own lexer, cells straight into a table. Anything it does not take (a
// failure, a null, a duplicate, an unknown or bracketed key, a field of
// another kind) makes it stop, and the exact decoder reads the whole input
// instead: it alone decides failures and their texts.
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

#include "lexer.h"
#include "protojson/protojson.h"
#include "protojson/rows.h"

namespace protojson {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using internal::Lexer;
using internal::Token;

namespace {

// The fields of one message type as the fast reader knows them.
struct Level {
  enum class Kind { kString, kBool, kMessage, kList, kOther };
  struct Field {
    std::string json_name;
    std::string name;
    Kind kind = Kind::kOther;
    int index = 0;
    int column = -1;         // the cell it fills, if any
    Level* child = nullptr;  // for messages and the list
  };
  std::vector<Field> fields;

  // JSON names first, then field names, as the exact decoder looks keys up.
  const Field* Find(std::string_view key) const {
    for (const Field& f : fields) {
      if (f.json_name == key) {
        return &f;
      }
    }
    for (const Field& f : fields) {
      if (f.name == key) {
        return &f;
      }
    }
    return nullptr;
  }
};

// The levels of a shape, built from its descriptors.
class Levels {
 public:
  explicit Levels(const RowShape& shape) {
    document_ = Build(shape.document, shape.list, 0);
    for (std::size_t c = 0; c < shape.columns.size(); ++c) {
      Level* level = element_;
      const auto& path = shape.columns[c];
      for (std::size_t i = 0; level != nullptr && i < path.size(); ++i) {
        // Fields stand at their index; a level that is never fast has none.
        const auto index = static_cast<std::size_t>(path[i]->index());
        if (index >= level->fields.size()) {
          break;
        }
        Level::Field* field = &level->fields[index];
        if (i + 1 == path.size()) {
          field->column = static_cast<int>(c);
        } else {
          level = field->child;
        }
      }
    }
  }
  const Level& document() const { return *document_; }

 private:
  // Message levels nest no deeper than this; deeper ones are left to the
  // exact decoder.
  static constexpr int kMaxDepth = 4;

  Level* Build(const Descriptor* type, const FieldDescriptor* list, int depth) {
    Level& level = storage_.emplace_back();
    for (int i = 0; i < type->field_count(); ++i) {
      const FieldDescriptor* f = type->field(i);
      Level::Field field{f->json_name(), f->name(), Level::Kind::kOther, i, -1, nullptr};
      if (f == list) {
        field.kind = Level::Kind::kList;
        field.child = element_ = Build(f->message_type(), nullptr, depth + 1);
      } else if (f->is_repeated() || f->is_map() || f->containing_oneof() != nullptr) {
        field.kind = Level::Kind::kOther;
      } else if (f->type() == FieldDescriptor::TYPE_STRING) {
        field.kind = Level::Kind::kString;
      } else if (f->type() == FieldDescriptor::TYPE_BOOL) {
        field.kind = Level::Kind::kBool;
      } else if (f->type() == FieldDescriptor::TYPE_MESSAGE && depth < kMaxDepth &&
                 f->message_type()->file()->package() != "google.protobuf") {
        field.kind = Level::Kind::kMessage;
        field.child = Build(f->message_type(), nullptr, depth + 1);
      }
      level.fields.push_back(std::move(field));
    }
    if (type->field_count() > 64) {
      level.fields.clear();  // more than one word of seen-bits: never fast
    }
    return &level;
  }

  std::deque<Level> storage_;
  Level* document_ = nullptr;
  Level* element_ = nullptr;
};

}  // namespace

// Fills a Rows: cells of the current row, texts with escapes into the store.
class RowBuilder {
 public:
  RowBuilder(Rows& rows, const RowShape& shape) : rows_(rows), row_(shape.columns.size()) {
    rows_.columns_ = shape.columns.size();
    for (const auto& path : shape.columns) {
      // An absent bool is false; an absent text is empty.
      fresh_.push_back(path.back()->type() == FieldDescriptor::TYPE_BOOL ? Rows::kFalse : std::string_view());
    }
  }

  void StartRow() { row_ = fresh_; }
  void SetText(int column, std::string_view text) { row_[static_cast<std::size_t>(column)] = text; }
  void SetFlag(int column, bool value) { row_[static_cast<std::size_t>(column)] = value ? Rows::kTrue : Rows::kFalse; }
  // A decoded text that does not live in the input is copied to the store:
  // short ones into the current chunk, long ones into a block of their own,
  // which leaves the current chunk as it is.
  std::string_view Keep(std::string_view text) {
    if (text.size() > kRowStoreChunk / 4) {
      char* block = rows_.store_.emplace_back(std::make_unique<char[]>(text.size())).get();
      std::memcpy(block, text.data(), text.size());
      return {block, text.size()};
    }
    if (current_ == nullptr || store_used_ + text.size() > kRowStoreChunk) {
      current_ = rows_.store_.emplace_back(std::make_unique<char[]>(kRowStoreChunk)).get();
      store_used_ = 0;
    }
    char* at = current_ + store_used_;
    std::memcpy(at, text.data(), text.size());
    store_used_ += text.size();
    return {at, text.size()};
  }
  void EndRow(std::size_t end) {
    rows_.cells_.Append({reinterpret_cast<const char*>(row_.data()), row_.size() * sizeof(std::string_view)});
    rows_.ends_.Append({reinterpret_cast<const char*>(&end), sizeof end});
  }
  void KeepInput(memory::Buffer input) { rows_.input_ = std::move(input); }
  void KeepMessage(std::unique_ptr<Message> message) { rows_.message_ = std::move(message); }

 private:
  Rows& rows_;
  std::vector<std::string_view> row_;
  std::vector<std::string_view> fresh_;
  char* current_ = nullptr;
  std::size_t store_used_ = 0;
};

namespace {

// Reads the document of `levels` into `out`; false when it stops.
class FastReader {
 public:
  FastReader(std::string_view input, RowBuilder& out) : input_(input), lex_(input), out_(out) {}

  bool Document(const Level& document) {
    if (!Object(document, false)) {
      return false;
    }
    Token tok;
    return lex_.ReadToken(tok) && tok.kind == internal::kEOF;
  }

 private:
  bool Read(Token& tok, internal::Kind kind) { return lex_.ReadToken(tok) && tok.kind == kind; }

  bool Object(const Level& level, bool in_row) {
    Token tok;
    if (!Read(tok, internal::kObjectOpen)) {
      return false;
    }
    std::uint64_t seen = 0;
    for (;;) {
      if (!lex_.ReadToken(tok)) {
        return false;
      }
      if (tok.kind == internal::kObjectClose) {
        return true;
      }
      if (tok.kind != internal::kName) {
        return false;
      }
      const Level::Field* field = level.Find(tok.str);
      if (field == nullptr || field->kind == Level::Kind::kOther) {
        return false;
      }
      const std::uint64_t bit = std::uint64_t{1} << field->index;
      if ((seen & bit) != 0) {
        return false;
      }
      seen |= bit;
      if (lex_.NullNext()) {
        return false;
      }
      switch (field->kind) {
        case Level::Kind::kString:
          if (!Read(tok, internal::kString)) {
            return false;
          }
          if (in_row && field->column >= 0) {
            out_.SetText(field->column, InInput(tok.str) ? tok.str : out_.Keep(tok.str));
          }
          break;
        case Level::Kind::kBool:
          if (!Read(tok, internal::kBool)) {
            return false;
          }
          if (in_row && field->column >= 0) {
            out_.SetFlag(field->column, tok.boolean);
          }
          break;
        case Level::Kind::kMessage:
          if (!Object(*field->child, in_row)) {
            return false;
          }
          break;
        case Level::Kind::kList:
          if (in_row || !List(*field->child)) {
            return false;
          }
          break;
        case Level::Kind::kOther: return false;
      }
    }
  }

  bool List(const Level& element) {
    Token tok;
    if (!Read(tok, internal::kArrayOpen)) {
      return false;
    }
    for (;;) {
      const Token* next = lex_.PeekToken();
      if (next == nullptr) {
        return false;
      }
      if (next->kind == internal::kArrayClose) {
        return lex_.ReadToken(tok);
      }
      out_.StartRow();
      if (!Object(element, true)) {
        return false;
      }
      out_.EndRow(lex_.Offset());
    }
  }

  bool InInput(std::string_view text) const {
    return text.data() >= input_.data() && text.data() + text.size() <= input_.data() + input_.size();
  }

  std::string_view input_;
  Lexer lex_;
  RowBuilder& out_;
};

const Level& LevelsOf(const RowShape& shape) {
  // One shape per process in practice; kept by its document type.
  static std::vector<std::pair<const Descriptor*, std::unique_ptr<Levels>>> cache;
  for (const auto& [type, levels] : cache) {
    if (type == shape.document) {
      return levels->document();
    }
  }
  cache.emplace_back(shape.document, std::make_unique<Levels>(shape));
  return cache.back().second->document();
}

void FillFromMessage(const Message& document, const RowShape& shape, RowBuilder& out) {
  const auto* reflection = document.GetReflection();
  const int n = reflection->FieldSize(document, shape.list);
  for (int i = 0; i < n; ++i) {
    const Message& element = reflection->GetRepeatedMessage(document, shape.list, i);
    out.StartRow();
    for (std::size_t c = 0; c < shape.columns.size(); ++c) {
      const Message* at = &element;
      const auto& path = shape.columns[c];
      for (std::size_t j = 0; j + 1 < path.size(); ++j) {
        at = &at->GetReflection()->GetMessage(*at, path[j]);
      }
      const FieldDescriptor* leaf = path.back();
      if (leaf->type() == FieldDescriptor::TYPE_BOOL) {
        out.SetFlag(static_cast<int>(c), at->GetReflection()->GetBool(*at, leaf));
      } else {
        std::string scratch;
        const std::string& text = at->GetReflection()->GetStringReference(*at, leaf, &scratch);
        // Generated messages hand out their own string, never the scratch.
        out.SetText(static_cast<int>(c), text);
      }
    }
    out.EndRow(0);
  }
}

}  // namespace

Rows::~Rows() = default;

void Rows::Release(std::size_t row) {
  if (row == 0 || row > size()) {
    return;
  }
  input_.Discard(reinterpret_cast<const std::size_t*>(ends_.data())[row - 1]);
  cells_.Discard(row * columns_ * sizeof(std::string_view));
  ends_.Discard(row * sizeof(std::size_t));
}

failure::Result<Rows> DecodeRows(memory::Buffer input, const RowShape& shape) {
  return failure::CatchingOutOfMemory(
      [&]() -> failure::Result<Rows> {
        const Level& document = LevelsOf(shape);
        {
          Rows rows;
          RowBuilder builder(rows, shape);
          FastReader reader(input.view(), builder);
          if (reader.Document(document)) {
            builder.KeepInput(std::move(input));
            return rows;
          }
        }
        std::unique_ptr<Message> message(
            google::protobuf::MessageFactory::generated_factory()->GetPrototype(shape.document)->New());
        if (auto decoded = Decode(input.view(), *message); !decoded) {
          return std::unexpected(std::move(decoded.error()));
        }
        input.Release();
        Rows rows;
        RowBuilder builder(rows, shape);
        FillFromMessage(*message, shape, builder);
        builder.KeepMessage(std::move(message));
        return rows;
      },
      internal::OutOfMemory);
}

bool SameCells(const Rows& a, const Rows& b) {
  if (a.size() != b.size() || a.columns() != b.columns()) {
    return false;
  }
  for (std::size_t row = 0; row < a.size(); ++row) {
    for (std::size_t column = 0; column < a.columns(); ++column) {
      if (a.Cell(row, column) != b.Cell(row, column)) {
        return false;
      }
    }
  }
  return true;
}

Rows RowsOf(const Message& document, const RowShape& shape) {
  Rows rows;
  RowBuilder builder(rows, shape);
  FillFromMessage(document, shape, builder);
  return rows;
}

}  // namespace protojson
