// The encoder on its own: what it writes, and the kinds it refuses.
#include <gtest/gtest.h>

#include <string>

#include <google/protobuf/struct.pb.h>

#include "jsonwrite/jsonwrite.h"
#include "memory/memory.h"
#include "protojson/failure_prefix.h"
#include "protojson/protojson.h"
#include "tolmar/directory/common/v3/common.pb.h"

namespace {

// The encoder writes what decision documents hold (texts, truth values,
// enumerations, messages, lists, Struct and its string, bool, list and struct
// values) and refuses the kinds they never hold.
TEST(Encode, WritesWhatDocumentsHoldAndRefusesTheRest) {
  const auto encode = [](const google::protobuf::Message& message) {
    memory::Buffer out;
    jsonwrite::Writer writer(out, " ");
    auto encoded = protojson::Encode(message, writer);
    return encoded ? std::string(out.view()) : encoded.error().message;
  };
  google::protobuf::Struct s;
  auto& fields = *s.mutable_fields();
  fields["b"].mutable_struct_value();
  auto* list = fields["a"].mutable_list_value();
  list->add_values()->set_bool_value(true);
  list->add_values()->set_string_value("x");
  EXPECT_EQ(encode(s), "{\n \"a\": [\n  true,\n  \"x\"\n ],\n \"b\": {}\n}");

  const std::string prefix(protojson::testing::kFailurePrefix);
  EXPECT_EQ(encode(tolmar::directory::common::v3::PaginationRequest()),
            prefix +
                "field tolmar.directory.common.v3.PaginationRequest.size of kind int32 is not supported by "
                "this encoder");
  google::protobuf::Value number;
  number.set_number_value(1);
  EXPECT_EQ(encode(number), prefix + "google.protobuf.Value: null and number values are not supported by this encoder");
  google::protobuf::Value unset;
  EXPECT_EQ(encode(unset), prefix + "google.protobuf.Value: none of the oneof fields is set");
}

}  // namespace
