#include "doctypes/doctypes.h"

#include <cstdio>
#include <cstdlib>

#include <google/protobuf/arena.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>

namespace doctypes {
namespace {

struct EnumValue {
  std::string_view type;  // the enumeration's full name
  std::string_view name;
  int number;
};

// The types of one kind of document in a pool of their own that asks
// nothing of the process-wide one, which builds the runtime's whole
// descriptor.proto as soon as it is named.
struct Types {
  google::protobuf::DescriptorPool pool;
  google::protobuf::DynamicMessageFactory factory{&pool};

  // The build checked that the set parses and builds (generate.cc), so a
  // set that does not here is a broken program, which stops at once rather
  // than convert through another pool.
  Types(const unsigned char* data, std::size_t size) {
    // On an arena: the set is dropped once built.
    google::protobuf::Arena arena;
    auto* set = google::protobuf::Arena::CreateMessage<google::protobuf::FileDescriptorSet>(&arena);
    bool built = set->ParseFromArray(data, static_cast<int>(size));
    for (int i = 0; built && i < set->file_size(); ++i) {
      built = pool.BuildFile(set->file(i)) != nullptr;
    }
    if (!built) {
      (void)std::fputs("ruleshift: the document types built into this program do not build\n", stderr);
      std::abort();
    }
  }
};

#include "doctypes.inc"

// Each built when first asked for.
Types& Checks() {
  static Types types(kCheckTypes, sizeof kCheckTypes);
  return types;
}
Types& Decisions() {
  static Types types(kDecisionTypes, sizeof kDecisionTypes);
  return types;
}

}  // namespace

const google::protobuf::Descriptor* Find(const std::string& full_name) {
  const auto* type = Checks().pool.FindMessageTypeByName(full_name);
  return type != nullptr ? type : Decisions().pool.FindMessageTypeByName(full_name);
}

std::optional<int> EnumNumber(std::string_view type, std::string_view name) {
  for (const EnumValue& value : kEnumValues) {
    if (value.type == type && value.name == name) {
      return value.number;
    }
  }
  return std::nullopt;
}

std::unique_ptr<google::protobuf::Message> New(const google::protobuf::Descriptor* type) {
  Types& types = type->file()->pool() == &Checks().pool ? Checks() : Decisions();
  return std::unique_ptr<google::protobuf::Message>(types.factory.GetPrototype(type)->New());
}

}  // namespace doctypes
