# Run on the code protoc wrote (-DDIR=...): the schema files register with
# the runtime when the program first asks for a type of theirs, not at
# start-up. Each file's start-up registration is taken out; the runtime's
# descriptor accessors still add a file, after the files it imports, before
# they build it. DIR/registry.cc gets schema::Registry() (api/include/
# schema/registry.h), which registers every file for a lookup by name. A
# run that only prints the version, or reads and writes through the
# document types (pkg/doctypes), registers none of them.
file(GLOB_RECURSE sources RELATIVE ${DIR} ${DIR}/*.pb.cc)
list(SORT sources)
set(includes "")
set(tables "")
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
  string(APPEND tables "      ::google::protobuf::internal::AddDescriptorsRunner(&${table}),\n")
endforeach()
file(WRITE ${DIR}/registry.cc
"// Written by the build (cmake/register_on_use.cmake).
#include \"schema/registry.h\"

${includes}
namespace schema {

const google::protobuf::DescriptorPool* Registry() {
  static const ::google::protobuf::internal::AddDescriptorsRunner files[] = {
${tables}  };
  (void)files;
  return google::protobuf::DescriptorPool::generated_pool();
}

}  // namespace schema
")
