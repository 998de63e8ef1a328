#include "doctypes/doctypes.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>

#include "doctypes.inc"

namespace doctypes {
namespace {

// A pool of their own that asks nothing of the process-wide one, which
// builds the runtime's whole descriptor.proto as soon as it is named.
struct Types {
  google::protobuf::DescriptorPool pool;
  google::protobuf::DynamicMessageFactory factory{&pool};

  Types() {
    google::protobuf::FileDescriptorSet set;
    if (set.ParseFromArray(kDocumentTypes, sizeof kDocumentTypes)) {
      for (const auto& file : set.file()) {
        (void)pool.BuildFile(file);
      }
    }
  }
};

Types& Built() {
  static Types types;
  return types;
}

}  // namespace

const google::protobuf::Descriptor* Find(const std::string& full_name) {
  return Built().pool.FindMessageTypeByName(full_name);
}

std::unique_ptr<google::protobuf::Message> New(const google::protobuf::Descriptor* type) {
  return std::unique_ptr<google::protobuf::Message>(Built().factory.GetPrototype(type)->New());
}

}  // namespace doctypes
