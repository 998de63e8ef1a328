// Schema descriptors and the conventions beside them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include <google/protobuf/descriptor.pb.h>

#include "instance_label.h"
#include "ruleshift.pb.h"
#include "schema/conventions.h"
#include "schema/registry.h"
#include "tolmar/authorizer/v2/api/decision_logs.pb.h"
#include "tolmar/authorizer/v2/api/module.pb.h"
#include "tolmar/authorizer/v2/authorizer.pb.h"
#include "tolmar/directory/reader/v3/reader.pb.h"

namespace {

// Inflates a complete gzip stream held in memory. The result code is checked without stopping the
// test, so damaged or cut-off input is reported as a failure and the caller still gets the bytes
// decoded so far.
std::string Gunzip(const std::string& gz) {
  z_stream zs{};
  // 15 is the largest window size, and adding 16 makes zlib expect a gzip header and trailer. With
  // 15 alone it would expect its own wrapper and refuse this input.
  inflateInit2(&zs, 15 + 16);
  std::string out;
  char buf[4096];
  // zlib declares the input pointer without const, though inflate only reads from it; the cast
  // does not let the caller's string be changed.
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  zs.avail_in = static_cast<uInt>(gz.size());
  int rc = Z_OK;
  // Any code but Z_OK ends the loop: Z_STREAM_END after the trailer, or an error. Input that stops
  // early makes inflate report that it can make no progress, so the loop cannot spin on it.
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    // avail_out is the room left over, so the difference is what this round produced. A 5000-byte
    // file arrives as 4096 bytes and then 904, the last part together with Z_STREAM_END, which is
    // why the append comes before the loop tests the code.
    out.append(buf, sizeof buf - zs.avail_out);
  }
  inflateEnd(&zs);
  EXPECT_EQ(rc, Z_STREAM_END);
  return out;
}

// The expected numbers are zero-based positions, so the four ruleshift messages give 0 to 3.
// Putting a new message ahead of a listed one shifts its path and fails here.
TEST(Schema, IndexPaths) {
  const auto* pool = schema::Registry();
  struct Case {
    std::string name;
    std::vector<int> path;
  };
  for (const Case& c : std::vector<Case>{{"tolmar.ruleshift.api.CheckAssertion", {0}},
                                         {"tolmar.ruleshift.api.CheckAssertions", {1}},
                                         {"tolmar.ruleshift.api.DecisionAssertion", {2}},
                                         {"tolmar.ruleshift.api.DecisionAssertions", {3}},
                                         {"tolmar.directory.reader.v3.CheckRequest", {10}},
                                         {"tolmar.directory.reader.v3.GetGraphResponse", {17}},
                                         {"tolmar.authorizer.v2.IsRequest", {9}},
                                         {"tolmar.authorizer.v2.QueryResponse", {16}}}) {
    const auto* type = pool->FindMessageTypeByName(c.name);
    // Fatal, because the next line hands the pointer on; a misspelt name ends the test instead of
    // being looked up as null.
    ASSERT_NE(type, nullptr) << c.name;
    EXPECT_EQ(schema::Descriptor(type).path, c.path) << c.name;
  }
  // Enums are counted apart from messages, so 0 and 1 occur here again. The braces make a vector
  // holding that one number; parentheses would make it a length.
  EXPECT_EQ(schema::EnumDescriptor(tolmar::authorizer::v2::api::IdentityType_descriptor()).path, std::vector<int>{0});
  EXPECT_EQ(schema::EnumDescriptor(tolmar::authorizer::v2::TraceLevel_descriptor()).path, std::vector<int>{1});
}

TEST(Schema, GzippedFileIsTheSerializedDescriptorMadeOnce) {
  const auto* type = tolmar::ruleshift::api::CheckAssertions::descriptor();
  const std::string& first = schema::Descriptor(type).gzipped_file;
  const std::string& second = schema::Descriptor(tolmar::ruleshift::api::DecisionAssertion::descriptor()).gzipped_file;
  // Two types of the same file must yield the very same string object. Comparing addresses shows
  // this, where comparing contents would also pass for two separate copies.
  EXPECT_EQ(&first, &second);
  ASSERT_GE(first.size(), 2U);
  // Gzip data starts with 0x1f 0x8b. The cast matters for the second byte: as a signed char 0x8b
  // is -117, which never equals 139.
  EXPECT_EQ(static_cast<unsigned char>(first[0]), 0x1f);
  EXPECT_EQ(static_cast<unsigned char>(first[1]), 0x8b);
  google::protobuf::FileDescriptorProto proto;
  type->file()->CopyTo(&proto);
  // Compared after inflating, since the compressed bytes depend on the compressor and its level
  // while the descriptor inside does not.
  EXPECT_EQ(Gunzip(first), proto.SerializeAsString());
  EXPECT_EQ(proto.name(), "ruleshift.proto");
  EXPECT_EQ(proto.package(), "tolmar.ruleshift.api");
  ASSERT_EQ(proto.dependency_size(), 2);
  EXPECT_EQ(proto.dependency(0), "tolmar/directory/reader/v3/reader.proto");
  EXPECT_EQ(proto.dependency(1), "tolmar/authorizer/v2/authorizer.proto");
}

// Parsing takes the full value name in its exact case, so neither a lower-case ending nor the bare
// prefix matches.
TEST(Schema, IdentityTypeNameTable) {
  using tolmar::authorizer::v2::api::IdentityType;
  IdentityType type{};
  EXPECT_TRUE(tolmar::authorizer::v2::api::IdentityType_Parse("IDENTITY_TYPE_SUB", &type));
  EXPECT_EQ(type, 2);
  EXPECT_FALSE(tolmar::authorizer::v2::api::IdentityType_Parse("IDENTITY_TYPE_sub", &type));
  EXPECT_FALSE(tolmar::authorizer::v2::api::IdentityType_Parse("IDENTITY_TYPE_", &type));
  EXPECT_EQ(tolmar::authorizer::v2::api::IdentityType_descriptor()->value_count(), 5);
  EXPECT_EQ(schema::EnumString(tolmar::authorizer::v2::api::IdentityType_descriptor(), 3), "IDENTITY_TYPE_JWT");
  // A number without a declared value is written in decimal, so 7 becomes "7", while 3 above finds
  // its name.
  EXPECT_EQ(schema::EnumString(tolmar::authorizer::v2::api::IdentityType_descriptor(), 7), "7");
  EXPECT_EQ(schema::EnumString(tolmar::authorizer::v2::TraceLevel_descriptor(), 3), "TRACE_LEVEL_NOTES");
  EXPECT_EQ(tolmar::authorizer::v2::PathSeparator_descriptor()->value_count(), 3);
}

// A null pointer stands for an absent message and has its own text. In a message that exists,
// unset fields are left out: only expected shows, with no trailing space.
TEST(Schema, AbsentMessageRendersNil) {
  EXPECT_EQ(schema::String(nullptr), "<nil>");
  tolmar::ruleshift::api::CheckAssertion assertion;
  assertion.set_expected(true);
  EXPECT_EQ(schema::String(&assertion), "expected: true");
}

TEST(Schema, Presence) {
  tolmar::authorizer::v2::IsRequest request;
  EXPECT_FALSE(request.has_policy_instance());
  // Reading an unset message field yields the default instance and leaves the field unset; the
  // mutable accessor on the next line is what sets it, even with nothing written into it.
  EXPECT_EQ(request.policy_instance().name(), "");
  request.mutable_policy_instance();
  EXPECT_TRUE(request.has_policy_instance());
  EXPECT_EQ(instance_label::Of(request.policy_instance()), "");
  // A proto3 optional field is kept in a synthetic oneof named after the field with a leading
  // underscore, so containing_oneof is not null here.
  const auto* field = request.GetDescriptor()->FindFieldByName("policy_instance");
  EXPECT_TRUE(field->has_optional_keyword());
  ASSERT_NE(field->containing_oneof(), nullptr);
  EXPECT_EQ(field->containing_oneof()->name(), "_policy_instance");

  tolmar::authorizer::v2::api::Module module;
  EXPECT_FALSE(module.has_id());
  EXPECT_EQ(module.id(), "");
  // Setting the empty string still counts as setting: the value reads the same as before, but
  // presence changes.
  module.set_id("");
  EXPECT_TRUE(module.has_id());
  EXPECT_TRUE(tolmar::authorizer::v2::api::PolicyInstance::descriptor()
                  ->FindFieldByName("instance_label")
                  ->options()
                  .deprecated());
}

// Index and number differ: the field at index 0 has number 3, because 1 and 2 are reserved along
// with their old names, which keeps them from being reused with another meaning.
TEST(Schema, GetGraphRequestNumbering) {
  const auto* type = tolmar::directory::reader::v3::GetGraphRequest::descriptor();
  EXPECT_EQ(type->FindFieldByNumber(1), nullptr);
  EXPECT_EQ(type->FindFieldByNumber(2), nullptr);
  EXPECT_EQ(type->field(0)->name(), "object_type");
  EXPECT_EQ(type->field(0)->number(), 3);
  EXPECT_TRUE(type->IsReservedNumber(1));
  EXPECT_TRUE(type->IsReservedNumber(2));
  EXPECT_TRUE(type->IsReservedName("anchor_type"));
  EXPECT_TRUE(type->IsReservedName("anchor_id"));
  EXPECT_TRUE(tolmar::directory::reader::v3::GetGraphResponse::descriptor()->IsReservedNumber(1));
  const auto* check = tolmar::directory::reader::v3::CheckRequest::descriptor();
  EXPECT_EQ(check->FindFieldByName("trace")->number(), 7);
  // Number 6 is a plain gap: no field has it, yet it is not reserved either.
  EXPECT_EQ(check->FindFieldByNumber(6), nullptr);
  EXPECT_FALSE(check->IsReservedNumber(6));
}

TEST(Schema, CheckRequestAnnotations) {
  const auto* check = tolmar::directory::reader::v3::CheckRequest::descriptor();
  google::protobuf::FieldOptions options;
  options.CopyFrom(check->FindFieldByName("relation")->options());
  // Field behaviour (1052) and the validation constraint (1159) are present
  // as options of the field.
  std::string text = options.ShortDebugString();
  // The bracketed name appears only when the extension is linked in; otherwise the option would
  // print as a bare field number.
  EXPECT_NE(text.find("[google.api.field_behavior]: REQUIRED"), std::string::npos) << text;
  EXPECT_NE(text.find("id: \"check.relation\""), std::string::npos) << text;
  // Three layers of escaping meet here. Eight backslashes in this literal are four in the printed
  // text, which the text format wrote for two in the option's value.
  EXPECT_NE(text.find("this.matches(\\'^[\\\\\\\\S]+$\\')"), std::string::npos) << text;
  EXPECT_NE(text.find("max_len: 256"), std::string::npos) << text;
  EXPECT_NE(text.find("required: true"), std::string::npos) << text;
}

// Two messages share a short name in different packages and must stay separate types. The map
// field's entry type is generated, its name made from the field's: outcomes gives OutcomesEntry.
TEST(Schema, DistinctDecisionTypes) {
  const auto* pool = schema::Registry();
  const auto* a = pool->FindMessageTypeByName("tolmar.authorizer.v2.Decision");
  const auto* b = pool->FindMessageTypeByName("tolmar.authorizer.v2.api.Decision");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(b->FindFieldByName("outcomes")->message_type()->name(), "OutcomesEntry");
  EXPECT_TRUE(b->FindFieldByName("outcomes")->is_map());
}

TEST(Schema, ServicesAndMethodOptions) {
  const auto* pool = schema::Registry();
  const auto* reader = pool->FindServiceByName("tolmar.directory.reader.v3.Reader");
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->method_count(), 9);
  EXPECT_TRUE(reader->FindMethodByName("CheckPermission")->options().deprecated());
  EXPECT_TRUE(reader->FindMethodByName("CheckRelation")->options().deprecated());
  // A size of zero shows that the method carries no options at all, extensions and unknown ones
  // included.
  EXPECT_EQ(reader->FindMethodByName("GetObjectMany")->options().ByteSizeLong(), 0U);
  const auto* authorizer = pool->FindServiceByName("tolmar.authorizer.v2.Authorizer");
  ASSERT_NE(authorizer, nullptr);
  EXPECT_EQ(authorizer->method_count(), 7);
  // Methods are indexed from zero in declaration order, so this is the second one.
  EXPECT_EQ(authorizer->method(1)->name(), "Is");
  EXPECT_EQ(authorizer->method(1)->input_type()->full_name(), "tolmar.authorizer.v2.IsRequest");
}

}  // namespace
