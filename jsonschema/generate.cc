// Writes JSON Schemas of the input and output documents from the message
// descriptors, so that they follow the .proto files:
//   generate DIR
// writes DIR/ruleshift-checks.schema.json (what the tool accepts: both
// spellings of every key, null for a member left out, unknown members
// allowed since the tool ignores them), DIR/ruleshift-checks.strict.schema.json
// (the same without unknown members, to catch misspelled keys) and
// DIR/ruleshift-decisions.schema.json (what the tool writes).
#include <google/protobuf/descriptor.h>
#include <google/protobuf/struct.pb.h>

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "jsonwrite/jsonwrite.h"
#include "memory/memory.h"
#include "ruleshift.pb.h"
#include "tolmar/authorizer/v2/api/policy_instance.pb.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

enum class Side { kInput, kInputStrict, kOutput };

std::string Quote(const std::string& text) {
  memory::Buffer out;
  jsonwrite::AppendQuoted(out, text);
  return std::string(out.view());
}

std::string Ref(const Descriptor* type) {
  return "{\"$ref\": " + Quote("#/$defs/" + type->full_name()) + "}";
}

class Writer {
 public:
  explicit Writer(Side side) : side_(side) {}

  std::string Document(const Descriptor* root, const std::string& title) {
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
      if (type->field(i)->message_type() != nullptr) {
        Collect(type->field(i)->message_type());
      }
    }
  }

  bool Omitted(const FieldDescriptor* f) const {
    return side_ == Side::kOutput &&
           f == tolmar::authorizer::v2::api::PolicyInstance::descriptor()->FindFieldByName("instance_label");
  }

  std::string Value(const FieldDescriptor* f) const {
    std::string single;
    if (f->message_type() != nullptr && f->message_type()->full_name() == "google.protobuf.Struct") {
      single = "{\"type\": \"object\"}";
    } else if (f->message_type() != nullptr) {
      single = Ref(f->message_type());
    } else if (f->type() == FieldDescriptor::TYPE_BOOL) {
      single = "{\"type\": \"boolean\"}";
    } else if (f->type() == FieldDescriptor::TYPE_STRING) {
      single = "{\"type\": \"string\"}";
    } else if (f->enum_type() != nullptr) {
      single = "{\"type\": \"string\", \"enum\": [";
      for (int i = 0; i < f->enum_type()->value_count(); ++i) {
        single += (i > 0 ? ", " : "") + Quote(f->enum_type()->value(i)->name());
      }
      single += "]}";
    } else {
      single = "{}";
    }
    std::string value = f->is_repeated() ? "{\"type\": \"array\", \"items\": " + single + "}" : single;
    if (side_ != Side::kOutput) {
      // null stands for a member left out.
      value = "{\"anyOf\": [" + value + ", {\"type\": \"null\"}]}";
    }
    return value;
  }

  std::string Message(const Descriptor* type) const {
    std::string properties;
    std::vector<std::string> required;
    std::vector<std::pair<std::string, std::string>> spellings;
    std::set<std::string> seen;
    auto add = [&](const std::string& key, const std::string& value) {
      if (seen.insert(key).second) {
        properties += (properties.empty() ? "\n" : ",\n") + std::string("        ") + Quote(key) + ": " + value;
      }
    };
    for (int i = 0; i < type->field_count(); ++i) {
      const FieldDescriptor* f = type->field(i);
      if (Omitted(f)) {
        continue;
      }
      if (side_ == Side::kOutput) {
        add(f->name(), Value(f));
        if (f->message_type() == nullptr || f->is_repeated()) {
          if (!f->has_presence()) {
            required.push_back(f->name());
          }
        }
      } else {
        add(f->json_name(), Value(f));
        add(f->name(), Value(f));
        if (f->json_name() != f->name()) {
          spellings.emplace_back(f->json_name(), f->name());
        }
      }
    }
    std::string out = "{\n      \"type\": \"object\",\n      \"properties\": {" + properties + "\n      }";
    if (!required.empty()) {
      out += ",\n      \"required\": [";
      for (std::size_t i = 0; i < required.size(); ++i) {
        out += (i > 0 ? ", " : "") + Quote(required[i]);
      }
      out += "]";
    }
    if (!spellings.empty()) {
      // A field given under both its keys is given twice.
      out += ",\n      \"allOf\": [";
      for (std::size_t i = 0; i < spellings.size(); ++i) {
        out += (i > 0 ? ", " : "") + std::string("{\"not\": {\"required\": [") + Quote(spellings[i].first) + ", " +
               Quote(spellings[i].second) + "]}}";
      }
      out += "]";
    }
    out += std::string(",\n      \"additionalProperties\": ") + (side_ == Side::kInput ? "true" : "false");
    return out + "\n    }";
  }

  Side side_;
  std::map<std::string, const Descriptor*> types_;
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
      Write(dir + "/ruleshift-decisions.schema.json",
            Writer(Side::kOutput).Document(decisions, "ruleshift output: decision assertions"));
  return ok ? 0 : 1;
}
