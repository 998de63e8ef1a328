# Run on the code protoc wrote (-DDIR=... -DRUNNER=symbol): the schema
# files register with the runtime when the program first asks for a type of
# theirs, not at start-up. Each file's start-up registration is taken out; the runtime's
# descriptor accessors still add a file, after the files it imports, before
# they build it. DIR/registry.cc gets schema::Registry() (api/include/
# schema/registry.h), which registers every file for a lookup by name, and
# the stand-in for the runtime's own start-up registration of its files
# (descriptor.proto, struct.proto, ...), which programs link in its place
# (ruleshift_link_schemas), so that those register on first use as well. A
# run that only prints the version, or reads and writes through the
# document types (pkg/doctypes), registers none of them.
file(GLOB_RECURSE sources RELATIVE ${DIR} ${DIR}/*.pb.cc)
list(SORT sources)
set(includes "")
set(tables "")
set(table_list "")
foreach(source ${sources})
  file(READ ${DIR}/${source} text)
  string(REGEX MATCH "\n[^\n]*static ::_pbi::AddDescriptorsRunner [a-z0-9_]+\\(&(descriptor_table_[A-Za-z0-9_]+)\\);"
               runner "${text}")
  if(NOT runner)
    message(FATAL_ERROR "${source}: no start-up registration found to take out")
  endif()
  set(table ${CMAKE_MATCH_1})
  string(REPLACE "${runner}" "\n// Registered on first use (schema/registry.h)." text "${text}")
  file(WRITE ${DIR}/${source} "${text}")
  string(REGEX REPLACE "\\.cc$" ".h" header ${source})
  string(APPEND includes "#include \"${header}\"\n")
  string(APPEND tables "  ::google::protobuf::internal::AssignDescriptors(&${table});\n")
  string(APPEND table_list "      &${table},\n")
endforeach()
file(WRITE ${DIR}/registry.cc
"// Written by the build (cmake/register_on_use.cmake).
#include \"schema/registry.h\"

#include <algorithm>
#include <set>

${includes}
namespace schema {

namespace {

bool RegisterAll() {
${tables}  return true;
}

}  // namespace

const google::protobuf::DescriptorPool* Registry() {
  static const bool registered = RegisterAll();
  (void)registered;
  return google::protobuf::DescriptorPool::generated_pool();
}

std::vector<std::string> FilesAdded() {
  std::vector<std::string> added;
  std::set<const ::google::protobuf::internal::DescriptorTable*> seen;
  std::vector<const ::google::protobuf::internal::DescriptorTable*> next = {
${table_list}  };
  while (!next.empty()) {
    const auto* table = next.back();
    next.pop_back();
    if (!seen.insert(table).second) {
      continue;
    }
    if (table->is_initialized) {
      added.emplace_back(table->filename);
    }
    next.insert(next.end(), table->deps, table->deps + table->num_deps);
  }
  std::sort(added.begin(), added.end());
  return added;
}

}  // namespace schema

// The runtime registers each of its own files at start-up through this
// constructor, which parses the whole file to index it: descriptor.proto
// alone is half a million instructions. Linked in its place, it does
// nothing, and a file is added on first use, as the schema files are. It
// gives back the object, as constructors do where the ABI has them return
// it (32-bit Arm, WebAssembly), which is harmless elsewhere.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
extern \"C\" void* __wrap_${RUNNER}(void* self, const void* /*table*/) { return self; }
")
