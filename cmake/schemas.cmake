# Generated code goes to the build tree. Every schema file is linked as an
# object library, so that each is in the program's registry.
set(SCHEMA_OUT ${CMAKE_BINARY_DIR}/schema)
set(PUBLISHED_DIR ${CMAKE_SOURCE_DIR}/proto/published)
set(API_DIR ${CMAKE_SOURCE_DIR}/api)
set(PUBLISHED_PROTOS
  google/api/field_behavior.proto
  google/api/http.proto
  google/api/annotations.proto
  buf/validate/validate.proto
  protoc-gen-openapiv2/options/openapiv2.proto
  protoc-gen-openapiv2/options/annotations.proto)
set(API_PROTOS
  tolmar/directory/common/v3/common.proto
  tolmar/directory/reader/v3/reader.proto
  tolmar/authorizer/v2/api/policy_context.proto
  tolmar/authorizer/v2/api/identity_context.proto
  tolmar/authorizer/v2/api/policy_instance.proto
  tolmar/authorizer/v2/api/module.proto
  tolmar/authorizer/v2/api/decision_logs.proto
  tolmar/authorizer/v2/authorizer.proto
  ruleshift.proto)

# The runtime's start-up registration of a file, the constructor
# AddDescriptorsRunner(const DescriptorTable*), as the linker names it:
# programs link registry.cc's stand-in in its place.
set(SCHEMA_RUNNER _ZN6google8protobuf8internal20AddDescriptorsRunnerC1EPKNS1_15DescriptorTableE)

set(SCHEMA_SOURCES)
set(ALL_PROTO_FILES)
foreach(proto ${PUBLISHED_PROTOS})
  list(APPEND ALL_PROTO_FILES ${PUBLISHED_DIR}/${proto})
endforeach()
foreach(proto ${API_PROTOS})
  list(APPEND ALL_PROTO_FILES ${API_DIR}/${proto})
endforeach()
foreach(proto ${PUBLISHED_PROTOS} ${API_PROTOS})
  string(REGEX REPLACE "\\.proto$" "" stem ${proto})
  list(APPEND SCHEMA_SOURCES ${SCHEMA_OUT}/${stem}.pb.cc)
  list(APPEND SCHEMA_HEADERS ${SCHEMA_OUT}/${stem}.pb.h)
endforeach()
# protoc runs from the source tree and finds each schema, and the imports of
# each, through the -I roots.
add_custom_command(
  OUTPUT ${SCHEMA_SOURCES} ${SCHEMA_HEADERS} ${SCHEMA_OUT}/registry.cc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SCHEMA_OUT}
  COMMAND protobuf::protoc -I ${API_DIR} -I ${PUBLISHED_DIR} -I ${Protobuf_INCLUDE_DIRS}
          --cpp_out=${SCHEMA_OUT} ${PUBLISHED_PROTOS} ${API_PROTOS}
  COMMAND ${CMAKE_COMMAND} -DDIR=${SCHEMA_OUT} -DRUNNER=${SCHEMA_RUNNER} -P ${CMAKE_SOURCE_DIR}/cmake/register_on_use.cmake
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  DEPENDS ${ALL_PROTO_FILES} ${CMAKE_SOURCE_DIR}/cmake/register_on_use.cmake
  COMMENT "Generating schema code"
  VERBATIM)
add_custom_target(schema_code DEPENDS ${SCHEMA_SOURCES})

add_library(schema_headers INTERFACE)
target_include_directories(schema_headers INTERFACE ${SCHEMA_OUT} ${API_DIR}/include)
target_link_libraries(schema_headers INTERFACE protobuf::libprotobuf)
add_dependencies(schema_headers schema_code)
add_library(schemas OBJECT ${SCHEMA_SOURCES} ${SCHEMA_OUT}/registry.cc)
target_link_libraries(schemas PUBLIC schema_headers)
# The web page's module builds the generated classes for size: a conversion
# runs none of their code, and at -O3 they were a fifth of the module's
# gzipped bytes (-Oz takes 22 KB off its 399 KB).
if(RULESHIFT_WASI)
  target_compile_options(schemas PRIVATE $<$<CONFIG:Release>:-Oz>)
endif()

# Links every schema object file into `target`, referenced or not, so that
# each file is in the program's registry, and the runtime's own files
# register on first use too.
function(ruleshift_link_schemas target)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:schemas>)
  target_link_libraries(${target} PRIVATE schema_headers)
  target_link_options(${target} PRIVATE LINKER:--wrap=${SCHEMA_RUNNER})
endfunction()

# The conventions of the schema types that the generated classes lack; the
# older descriptor accessor gzips, so only this library needs zlib.
if(RULESHIFT_TESTS AND NOT RULESHIFT_WASI)
  add_library(rs_schema STATIC api/conventions.cc)
  target_include_directories(rs_schema PUBLIC ${CMAKE_SOURCE_DIR}/api/include)
  target_link_libraries(rs_schema PUBLIC schema_headers PRIVATE ZLIB::ZLIB)
  ruleshift_warnings(rs_schema)
endif()
