// The document types against the schema files they are cut from.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include "doctypes/doctypes.h"
#include "schema/registry.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;

// What the mapping reads of a field, in one line.
std::string Describe(const FieldDescriptor* f) {
  // Descriptors from two pools never share addresses, so the walk compares text. A singular string
  // field 1 `name` of message `a.M` without presence gives `a.M.name 1 name string`.
  std::string out = f->full_name();
  out.append(" ").append(std::to_string(f->number())).append(" ").append(f->json_name()).append(" ");
  // message_type() is null unless the field holds a message, and enum_type() is null unless it
  // holds an enumeration, so scalars fall through to the name of their kind.
  if (f->message_type() != nullptr) {
    out.append(f->message_type()->full_name());
  } else if (f->enum_type() != nullptr) {
    out.append(f->enum_type()->full_name());
  } else {
    out.append(f->type_name());
  }
  if (f->is_repeated()) {
    out.append(" repeated");
  }
  if (f->has_presence()) {
    out.append(" presence");
  }
  if (f->is_map()) {
    out.append(" map");
  }
  if (f->containing_oneof() != nullptr) {
    out.append(" in ").append(f->containing_oneof()->name());
  }
  return out;
}

// Values go in declaration order with their numbers, so a renamed, renumbered or reordered value
// changes the line.
std::string Describe(const EnumDescriptor* e) {
  std::string out = e->full_name();
  for (int i = 0; i < e->value_count(); ++i) {
    out.append(" ").append(e->value(i)->name()).append("=").append(std::to_string(e->value(i)->number()));
  }
  return out;
}

// Every message and enumeration a document of `type` reaches, with their
// fields, as lines.
void Reach(const Descriptor* type, std::set<std::string>& seen, std::vector<std::string>& lines) {
  // insert() reports false for a name already there. This ends the recursion for types that reach
  // themselves, as Struct does through Value.
  if (!seen.insert(type->full_name()).second) {
    return;
  }
  std::string line = type->full_name();
  line.append(" in ").append(type->file()->name()).append(": ").append(std::to_string(type->field_count()));
  line.append(" fields, ").append(std::to_string(type->oneof_decl_count())).append(" oneofs");
  lines.push_back(line);
  for (int i = 0; i < type->field_count(); ++i) {
    // Fields come by index, which is declaration order, so the same fields in another order give
    // other lines.
    const FieldDescriptor* f = type->field(i);
    lines.push_back(Describe(f));
    if (f->message_type() != nullptr) {
      // A map field's message type is its generated entry type, so this step also covers the key
      // and value.
      Reach(f->message_type(), seen, lines);
    } else if (f->enum_type() != nullptr && seen.insert(f->enum_type()->full_name()).second) {
      lines.push_back(Describe(f->enum_type()));
    }
  }
}

TEST(DocumentTypes, AreTheSchemaFilesTypesAsTheMappingReadsThem) {
  for (const std::string name : {"tolmar.ruleshift.api.CheckAssertions", "tolmar.ruleshift.api.DecisionAssertions"}) {
    const Descriptor* own = doctypes::Find(name);
    const Descriptor* schema = schema::Registry()->FindMessageTypeByName(name);
    ASSERT_NE(own, nullptr) << name;
    ASSERT_NE(schema, nullptr) << name;
    // Different pools show that the comparison below is not of a descriptor with itself.
    EXPECT_NE(own->file()->pool(), schema->file()->pool());
    // Each walk needs its own set: with a shared one the second walk would return at once and
    // leave no lines.
    std::set<std::string> seen_own;
    std::set<std::string> seen_schema;
    std::vector<std::string> own_lines;
    std::vector<std::string> schema_lines;
    Reach(own, seen_own, own_lines);
    Reach(schema, seen_schema, schema_lines);
    EXPECT_EQ(own_lines, schema_lines) << name;
  }
}

TEST(DocumentTypes, HoldNothingADocumentCannotReach) {
  EXPECT_EQ(doctypes::Find("tolmar.directory.reader.v3.CheckResponse"), nullptr);
  EXPECT_EQ(doctypes::Find("tolmar.authorizer.v2.IsResponse"), nullptr);
  EXPECT_NE(doctypes::Find("google.protobuf.Struct"), nullptr);
  // Without the options of the schema files, and so without the files
  // that declare them.
  const Descriptor* check = doctypes::Find("tolmar.directory.reader.v3.CheckRequest");
  // Zero bytes means that no option is set on the field, not even an unknown one.
  EXPECT_EQ(check->FindFieldByName("object_type")->options().ByteSizeLong(), 0U);
  EXPECT_EQ(check->file()->dependency_count(), 0);
}

TEST(DocumentTypes, NewMessagesAreEmptyAndOfTheType) {
  const Descriptor* type = doctypes::Find("tolmar.ruleshift.api.DecisionAssertions");
  const auto message = doctypes::New(type);
  ASSERT_TRUE(message != nullptr);
  // Descriptors are unique within a pool, so comparing addresses is enough to tell that the type
  // is the same.
  EXPECT_EQ(message->GetDescriptor(), type);
  EXPECT_EQ(message->ByteSizeLong(), 0U);
}

}  // namespace
