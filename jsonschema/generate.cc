// Writes JSON Schemas of the input and output documents from the message
// descriptors, so that they follow the .proto files:
//   generate DIR
// writes into DIR
//   ruleshift-checks.schema.json           what the tool accepts: both
//       spellings of every key, null for a member left out, unknown members
//       allowed since the tool ignores them;
//   ruleshift-checks.strict.schema.json    the same without unknown members,
//       to catch misspelled keys;
//   ruleshift-checks.complete.schema.json  the strict one, and every
//       assertion has a check and an expected outcome, and every check
//       names its object, relation and subject: what a suite written by hand
//       almost always means;
//   ruleshift-decisions.schema.json        what the tool writes.
//
// "Or null" is a type list beside the other constraints ("type": ["string",
// "null"]), never an anyOf: validators then report each error at its key
// instead of one error about the whole branch.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/struct.pb.h>

#include <fstream>
#include <initializer_list>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "join/join.h"
#include "jsonwrite/jsonwrite.h"
#include "memory/memory.h"
#include "ruleshift.pb.h"
#include "tolmar/authorizer/v2/api/policy_instance.pb.h"
#include "tolmar/directory/reader/v3/reader.pb.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

enum class Side { kInput, kInputStrict, kInputComplete, kOutput };

std::string Quote(const std::string& text) {
  memory::Buffer out;
  jsonwrite::AppendQuoted(out, text);
  return std::string(out.view());
}

// The texts one after another. (Built by appending: g++ 12 warns falsely
// about "text" + std::string.)
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) {
    out += part;
  }
  return out;
}

// A "type" member: one JSON type, or it and null.
std::string Type(const std::string& type, bool nullable) {
  std::string out = "\"type\": ";
  if (nullable) {
    out += "[";
    out += Quote(type);
    out += ", \"null\"]";
  } else {
    out += Quote(type);
  }
  return out;
}

class Writer {
 public:
  explicit Writer(Side side) : side_(side) {}

  std::string Document(const Descriptor* root, const std::string& title) {
    root_ = root;
    Collect(root);
    std::string out = "{\n  \"$schema\": \"https://json-schema.org/draft/2020-12/schema\",\n";
    out += "  \"title\": " + Quote(title) + ",\n";
    out += "  \"$ref\": " + Quote("#/$defs/" + root->full_name()) + ",\n  \"$defs\": {";
    bool first = true;
    for (const auto& [name, type] : types_) {
      out += first ? "\n" : ",\n";
      first = false;
      out += "    " + Quote(name) + ": " + Message(type);
    }
    return out + "\n  }\n}\n";
  }

 private:
  void Collect(const Descriptor* type) {
    if (type->full_name() == "google.protobuf.Struct" || !types_.emplace(type->full_name(), type).second) {
      return;
    }
    for (int i = 0; i < type->field_count(); ++i) {
      const FieldDescriptor* f = type->field(i);
      if (f->message_type() != nullptr) {
        if (Nullable(f) && !f->is_repeated()) {
          nullable_.insert(f->message_type()->full_name());
        }
        Collect(f->message_type());
      }
    }
  }

  bool Omitted(const FieldDescriptor* f) const {
    return side_ == Side::kOutput &&
           f == tolmar::authorizer::v2::api::PolicyInstance::descriptor()->FindFieldByName("instance_label");
  }

  // Fields a complete document must give, not null: an assertion's check and
  // outcome, and every text of a check.
  bool Required(const FieldDescriptor* f) const {
    if (side_ != Side::kInputComplete) {
      return false;
    }
    return f->containing_type() == tolmar::ruleshift::api::CheckAssertion::descriptor() ||
           (f->containing_type() == tolmar::directory::reader::v3::CheckRequest::descriptor() &&
            f->type() == FieldDescriptor::TYPE_STRING);
  }

  // On input, null stands for a member left out.
  bool Nullable(const FieldDescriptor* f) const { return side_ != Side::kOutput && !Required(f); }

  // One value of the field's type (an element, for a list). A message's
  // definition says whether it may be null: it may where any use of it may.
  static std::string Single(const FieldDescriptor* f, bool nullable) {
    if (f->message_type() != nullptr && f->message_type()->full_name() == "google.protobuf.Struct") {
      return Cat({"{", Type("object", nullable), "}"});
    }
    if (f->message_type() != nullptr) {
      return "{\"$ref\": " + Quote("#/$defs/" + f->message_type()->full_name()) + "}";
    }
    if (f->type() == FieldDescriptor::TYPE_BOOL) {
      return Cat({"{", Type("boolean", nullable), "}"});
    }
    if (f->type() == FieldDescriptor::TYPE_STRING) {
      return Cat({"{", Type("string", nullable), "}"});
    }
    if (f->enum_type() != nullptr) {
      std::vector<std::string> names;
      names.reserve(static_cast<std::size_t>(f->enum_type()->value_count()));
      for (int i = 0; i < f->enum_type()->value_count(); ++i) {
        names.push_back(Quote(f->enum_type()->value(i)->name()));
      }
      if (nullable) {
        names.emplace_back("null");
      }
      return Cat({"{", Type("string", nullable), ", \"enum\": [", join::Join(names, ", "), "]}"});
    }
    return "{}";
  }

  std::string Value(const FieldDescriptor* f) const {
    const bool nullable = Nullable(f);
    if (f->is_repeated()) {
      return Cat({"{", Type("array", nullable), ", \"items\": ", Single(f, false), "}"});
    }
    std::string value = Single(f, nullable);
    if (Required(f) && f->type() == FieldDescriptor::TYPE_STRING) {
      value.insert(value.size() - 1, ", \"minLength\": 1");
    }
    return value;
  }

  std::string Message(const Descriptor* type) const {
    std::vector<std::string> properties;
    std::vector<std::string> required;
    std::vector<std::string> rules;
    std::set<std::string> seen;
    auto add = [&](const std::string& key, const std::string& value) {
      if (seen.insert(key).second) {
        properties.push_back("        " + Quote(key) + ": " + value);
      }
    };
    if (type == root_ && (side_ == Side::kInputStrict || side_ == Side::kInputComplete)) {
      // Where an editor finds the schema; the tool ignores it.
      add("$schema", "{\"type\": \"string\"}");
    }
    for (int i = 0; i < type->field_count(); ++i) {
      const FieldDescriptor* f = type->field(i);
      if (Omitted(f)) {
        continue;
      }
      if (side_ == Side::kOutput) {
        add(f->name(), Value(f));
        if ((f->message_type() == nullptr || f->is_repeated()) && !f->has_presence()) {
          required.push_back(Quote(f->name()));
        }
        continue;
      }
      add(f->json_name(), Value(f));
      add(f->name(), Value(f));
      if (f->json_name() != f->name()) {
        // A field given under both its keys is given twice: the second
        // key is then the error.
        rules.push_back("{\"if\": {\"required\": [" + Quote(f->json_name()) + "]}, \"then\": {\"properties\": {" +
                        Quote(f->name()) + ": false}}}");
        if (Required(f)) {
          // Either spelling will do; without both, the error names the
          // first one.
          rules.push_back("{\"if\": {\"not\": {\"required\": [" + Quote(f->name()) + "]}}, \"then\": {\"required\": [" +
                          Quote(f->json_name()) + "]}}");
        }
      } else if (Required(f)) {
        required.push_back(Quote(f->name()));
      }
    }
    std::string out =
        Cat({"{\n      ", Type("object", nullable_.contains(type->full_name())), ",\n      \"properties\": {\n"});
    out += join::Join(properties, ",\n");
    out += "\n      }";
    if (!required.empty()) {
      out += ",\n      \"required\": [" + join::Join(required, ", ") + "]";
    }
    if (!rules.empty()) {
      out += ",\n      \"allOf\": [\n        " + join::Join(rules, ",\n        ") + "\n      ]";
    }
    out += std::string(",\n      \"additionalProperties\": ") + (side_ == Side::kInput ? "true" : "false");
    return out + "\n    }";
  }

  Side side_;
  const Descriptor* root_ = nullptr;
  std::map<std::string, const Descriptor*> types_;
  std::set<std::string> nullable_;  // messages that some use allows to be null
};

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: generate DIR\n";
    return 2;
  }
  const std::string dir = argv[1];
  const Descriptor* checks = tolmar::ruleshift::api::CheckAssertions::descriptor();
  const Descriptor* decisions = tolmar::ruleshift::api::DecisionAssertions::descriptor();
  const bool ok =
      Write(dir + "/ruleshift-checks.schema.json",
            Writer(Side::kInput).Document(checks, "ruleshift input: check assertions")) &&
      Write(dir + "/ruleshift-checks.strict.schema.json",
            Writer(Side::kInputStrict).Document(checks, "ruleshift input: check assertions, no unknown keys")) &&
      Write(dir + "/ruleshift-checks.complete.schema.json",
            Writer(Side::kInputComplete)
                .Document(checks, "ruleshift input: check assertions, no unknown keys, every check complete")) &&
      Write(dir + "/ruleshift-decisions.schema.json",
            Writer(Side::kOutput).Document(decisions, "ruleshift output: decision assertions"));
  return ok ? 0 : 1;
}
