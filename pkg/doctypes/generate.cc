// Writes the document types: the message and enumeration types that the
// input and output documents are made of, and nothing else of their schema
// files, as two serialized FileDescriptorSets in C++ arrays, one for each
// kind of document, so that reading a check document builds only its own:
//   generate FILE
// Each file of the set keeps its name, package and syntax, holds only the
// types a document can reach, and depends only on the files those types
// name. Options are left out but for the standard ones the mapping reads
// (a map's entry type), so the set needs none of the option schemas, and a
// pool built from it needs no other: google.protobuf.Struct is copied from
// the runtime's own file like the rest.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ruleshift.pb.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorProto;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::FileDescriptorProto;

// The types a document of `root` can reach, and the messages that hold
// them.
struct Reach {
  std::set<const Descriptor*> messages;
  std::set<const EnumDescriptor*> enums;

  void Add(const Descriptor* message) {
    if (!messages.insert(message).second) {
      return;
    }
    for (const Descriptor* outer = message->containing_type(); outer != nullptr; outer = outer->containing_type()) {
      messages.insert(outer);
    }
    for (int i = 0; i < message->field_count(); ++i) {
      const FieldDescriptor* field = message->field(i);
      if (field->message_type() != nullptr) {
        Add(field->message_type());
      } else if (field->enum_type() != nullptr) {
        Add(field->enum_type());
      }
    }
  }
  void Add(const EnumDescriptor* type) {
    enums.insert(type);
    for (const Descriptor* outer = type->containing_type(); outer != nullptr; outer = outer->containing_type()) {
      messages.insert(outer);
    }
  }
};

// A copy of `type` without options.
void CopyEnum(const EnumDescriptor* type, google::protobuf::EnumDescriptorProto& into) {
  type->CopyTo(&into);
  into.clear_options();
  for (auto& value : *into.mutable_value()) {
    value.clear_options();
  }
}

// `into`, a copy of `message`, without the nested types out of reach and
// without options beyond the map entry flag.
void Prune(const Descriptor* message, const Reach& reach, DescriptorProto& into) {
  const bool map_entry = message->options().map_entry();
  into.clear_options();
  if (map_entry) {
    into.mutable_options()->set_map_entry(true);
  }
  for (auto& field : *into.mutable_field()) {
    field.clear_options();
  }
  for (auto& oneof : *into.mutable_oneof_decl()) {
    oneof.clear_options();
  }
  into.clear_nested_type();
  for (int i = 0; i < message->nested_type_count(); ++i) {
    if (reach.messages.contains(message->nested_type(i))) {
      DescriptorProto& nested = *into.add_nested_type();
      message->nested_type(i)->CopyTo(&nested);
      Prune(message->nested_type(i), reach, nested);
    }
  }
  into.clear_enum_type();
  for (int i = 0; i < message->enum_type_count(); ++i) {
    if (reach.enums.contains(message->enum_type(i))) {
      CopyEnum(message->enum_type(i), *into.add_enum_type());
    }
  }
  into.clear_extension();
  into.clear_extension_range();
}

// The files a pruned file must import: those of the types its fields name.
void Imports(const Descriptor* message, const Reach& reach, std::set<const FileDescriptor*>& into) {
  for (int i = 0; i < message->field_count(); ++i) {
    const FieldDescriptor* field = message->field(i);
    if (field->message_type() != nullptr) {
      into.insert(field->message_type()->file());
    } else if (field->enum_type() != nullptr) {
      into.insert(field->enum_type()->file());
    }
  }
  for (int i = 0; i < message->nested_type_count(); ++i) {
    if (reach.messages.contains(message->nested_type(i))) {
      Imports(message->nested_type(i), reach, into);
    }
  }
}

// The set of the types a document of `root` can reach.
google::protobuf::FileDescriptorSet SetOf(const Descriptor* root) {
  Reach reach;
  reach.Add(root);

  // Every file that holds a reachable type, by name so that the order does
  // not follow where descriptors lie, and each after the files it imports.
  std::map<std::string, const FileDescriptor*> files;
  for (const Descriptor* message : reach.messages) {
    files[message->file()->name()] = message->file();
  }
  for (const EnumDescriptor* type : reach.enums) {
    files[type->file()->name()] = type->file();
  }
  std::vector<const FileDescriptor*> order;
  std::set<const FileDescriptor*> placed;
  std::function<void(const FileDescriptor*)> place = [&](const FileDescriptor* file) {
    if (!files.contains(file->name()) || !placed.insert(file).second) {
      return;
    }
    for (int i = 0; i < file->dependency_count(); ++i) {
      place(file->dependency(i));
    }
    order.push_back(file);
  };
  for (const auto& [name, file] : files) {
    place(file);
  }

  google::protobuf::FileDescriptorSet set;
  for (const FileDescriptor* file : order) {
    FileDescriptorProto& out = *set.add_file();
    out.set_name(file->name());
    out.set_package(file->package());
    if (file->syntax() == FileDescriptor::SYNTAX_PROTO3) {
      out.set_syntax("proto3");
    }
    std::set<const FileDescriptor*> imports;
    for (int i = 0; i < file->message_type_count(); ++i) {
      const Descriptor* message = file->message_type(i);
      if (reach.messages.contains(message)) {
        DescriptorProto& copy = *out.add_message_type();
        message->CopyTo(&copy);
        Prune(message, reach, copy);
        Imports(message, reach, imports);
      }
    }
    for (int i = 0; i < file->enum_type_count(); ++i) {
      if (reach.enums.contains(file->enum_type(i))) {
        CopyEnum(file->enum_type(i), *out.add_enum_type());
      }
    }
    imports.erase(file);
    // In the order the file itself imports them.
    for (int i = 0; i < file->dependency_count(); ++i) {
      if (imports.contains(file->dependency(i))) {
        out.add_dependency(file->dependency(i)->name());
      }
    }
  }

  return set;
}

// Whether every file of `set` builds in a pool of its own, as a run builds
// them: a set that does not fails the build, not a run.
bool Builds(const google::protobuf::FileDescriptorSet& set) {
  google::protobuf::DescriptorPool pool;
  for (const FileDescriptorProto& file : set.file()) {
    if (pool.BuildFile(file) == nullptr) {
      std::cerr << "generate: the document types' file " << file.name() << " does not build\n";
      return false;
    }
  }
  return true;
}

// `set` as the C++ array `name`.
bool Write(std::ostream& out, const char* name, const google::protobuf::FileDescriptorSet& set) {
  std::string bytes;
  if (!set.SerializeToString(&bytes)) {
    return false;
  }
  out << "constexpr unsigned char " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 16 == 0 ? "\n   " : "");
    char hex[8];
    (void)std::snprintf(hex, sizeof hex, " 0x%02x,", static_cast<unsigned>(static_cast<unsigned char>(bytes[i])));
    out << hex;
  }
  out << "\n};\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: generate FOLDER\n";
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/doctypes.inc";
  std::ofstream out(path, std::ios::binary);
  out << "// Written by the build from the schema files: the document types as\n"
         "// serialized FileDescriptorSets, those of the check documents and those\n"
         "// of the decision documents.\n";
  const auto checks = SetOf(tolmar::ruleshift::api::CheckAssertions::descriptor());
  const auto decisions = SetOf(tolmar::ruleshift::api::DecisionAssertions::descriptor());
  if (!Builds(checks) || !Builds(decisions)) {
    return 1;
  }
  if (!Write(out, "kCheckTypes", checks) || !Write(out, "kDecisionTypes", decisions)) {
    std::cerr << "generate: a set does not serialize\n";
    return 1;
  }
  // The values of every enumeration, by name, to look up without a pool
  // (an enumeration in both sets shows twice, alike).
  out << "constexpr EnumValue kEnumValues[] = {\n";
  for (const auto* set : {&checks, &decisions}) {
    for (const FileDescriptorProto& file : set->file()) {
      const std::string prefix = file.package().empty() ? "" : file.package() + ".";
      std::function<void(const std::string&, const DescriptorProto&)> nested;
      const auto values = [&](const std::string& scope, const google::protobuf::EnumDescriptorProto& type) {
        for (const auto& value : type.value()) {
          out << "    {\"" << scope << type.name() << "\", \"" << value.name() << "\", " << value.number() << "},\n";
        }
      };
      nested = [&](const std::string& scope, const DescriptorProto& message) {
        for (const auto& type : message.enum_type()) {
          values(scope + message.name() + ".", type);
        }
        for (const auto& inner : message.nested_type()) {
          nested(scope + message.name() + ".", inner);
        }
      };
      for (const auto& type : file.enum_type()) {
        values(prefix, type);
      }
      for (const auto& message : file.message_type()) {
        nested(prefix, message);
      }
    }
  }
  out << "};\n";
  out.close();
  if (!out) {
    std::cerr << "generate: cannot write " << path << "\n";
    return 1;
  }
  return 0;
}
