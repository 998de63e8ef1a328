// Decoding into a message tree: the walk with a sink that fills the message
// through reflection.
#include <google/protobuf/message.h>

#include "protojson/protojson.h"
#include "walk.h"

namespace protojson {
namespace {

using google::protobuf::Message;
using internal::Field;

// The walk's output side: a Ref is the message being filled, and Child and Element return the
// nested message to descend into. Ending an element needs no work, since AddMessage has already
// put it in its parent.
class MessageSink {
 public:
  using Ref = Message*;

  explicit MessageSink(Message& root) : root_(root) {}

  Ref Root() { return &root_; }
  Ref Child(Ref parent, const Field& field) {
    // An existing submessage is returned as it is, so a second call for the same field adds to the
    // first one's content.
    return parent->GetReflection()->MutableMessage(parent, field.descriptor);
  }
  Ref Element(Ref parent, const Field& field) { return parent->GetReflection()->AddMessage(parent, field.descriptor); }
  void EndElement(Ref /*parent*/, const Field& /*field*/, std::size_t /*end*/) {}
  void Text(Ref message, const Field& field, const internal::Token& token, internal::Lexer& lexer) {
    const std::string_view text = lexer.Text(token);
    if (field.repeated) {
      message->GetReflection()->AddString(message, field.descriptor, std::string(text));
    } else {
      message->GetReflection()->SetString(message, field.descriptor, std::string(text));
    }
  }
  void Flag(Ref message, const Field& field, bool value) {
    if (field.repeated) {
      message->GetReflection()->AddBool(message, field.descriptor, value);
    } else {
      message->GetReflection()->SetBool(message, field.descriptor, value);
    }
  }

 private:
  Message& root_;
};

}  // namespace

failure::Status Decode(std::string_view input, Message& message) {
  return failure::CatchingOutOfMemory(
      [&] {
        // Clearing comes first, so the old content is gone even when decoding fails, and a failed
        // walk can leave the message partly filled.
        message.Clear();
        MessageSink sink(message);
        internal::Walk<MessageSink> walk(input, sink);
        return walk.Document(message.GetDescriptor());
      },
      internal::OutOfMemory);
}

}  // namespace protojson
