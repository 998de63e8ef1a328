# Our packages: one static library each, from pkg/<name>, and the test
# support some of them offer.
# Each package exports only its include/ directory; everything else in its
# directory is private to its own target.
function(ruleshift_library name dir)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/pkg/${dir}/include)
  ruleshift_warnings(${name})
endfunction()

add_library(rs_failure INTERFACE)
target_include_directories(rs_failure INTERFACE ${CMAKE_SOURCE_DIR}/pkg/failure/include)
add_library(rs_wordscan INTERFACE)
target_include_directories(rs_wordscan INTERFACE ${CMAKE_SOURCE_DIR}/pkg/wordscan/include)
add_library(rs_join INTERFACE)
target_include_directories(rs_join INTERFACE ${CMAKE_SOURCE_DIR}/pkg/join/include)
add_library(rs_smallsort INTERFACE)
target_include_directories(rs_smallsort INTERFACE ${CMAKE_SOURCE_DIR}/pkg/smallsort/include)
ruleshift_library(rs_utf8 utf8 pkg/utf8/utf8.cc)
# Which code points quoted texts show as they are comes from the Unicode
# Character Database that Debian's unicode-data package installs.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(RULESHIFT_UNICODE_DATA /usr/share/unicode/UnicodeData.txt CACHE FILEPATH "Unicode's UnicodeData.txt")
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/quote/print_table.inc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/quote
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/pkg/quote/print_table.py ${RULESHIFT_UNICODE_DATA}
          ${CMAKE_BINARY_DIR}/quote/print_table.inc
  DEPENDS ${CMAKE_SOURCE_DIR}/pkg/quote/print_table.py ${RULESHIFT_UNICODE_DATA}
  COMMENT "Writing the table of printable code points"
  VERBATIM)
ruleshift_library(rs_quote quote pkg/quote/quote.cc ${CMAKE_BINARY_DIR}/quote/print_table.inc)
target_include_directories(rs_quote PRIVATE ${CMAKE_BINARY_DIR}/quote)
target_link_libraries(rs_quote PRIVATE rs_utf8)
ruleshift_library(rs_status status pkg/status/status.cc)
target_link_libraries(rs_status PUBLIC rs_failure)
ruleshift_library(rs_memory memory pkg/memory/memory.cc pkg/memory/memory_${RULESHIFT_PLATFORM}.cc)
if(NOT RULESHIFT_WASI)
  target_sources(rs_memory PRIVATE pkg/memory/ran_out_unwinding.cc)
  # A function that only throws needs no stack probes (and g++ 12 for
  # mingw-w64 fails on probes in a function that never returns).
  set_source_files_properties(pkg/memory/ran_out_unwinding.cc PROPERTIES COMPILE_OPTIONS -fno-stack-clash-protection)
endif()
target_link_libraries(rs_failure INTERFACE rs_memory)
ruleshift_library(rs_fileio fileio pkg/fileio/fileio_${RULESHIFT_FILES_PLATFORM}.cc pkg/fileio/long_path.cc
  pkg/fileio/reason.cc)
if(RULESHIFT_WASI)
  # wasi-libc's signal() keeps the POSIX source's SIGPIPE line meaningful.
  target_compile_definitions(rs_fileio PRIVATE _WASI_EMULATED_SIGNAL)
  target_link_libraries(rs_fileio PUBLIC wasi-emulated-signal)
endif()
target_link_libraries(rs_fileio PUBLIC rs_failure rs_memory PRIVATE rs_utf8)
ruleshift_library(rs_procctx procctx pkg/procctx/procctx_${RULESHIFT_PLATFORM}.cc)
ruleshift_library(rs_threads threads pkg/threads/threads_${RULESHIFT_PLATFORM}.cc)
target_link_libraries(rs_threads PRIVATE rs_procctx)
if(NOT RULESHIFT_WASI)
  # Workers and queues run on the standard library's threads wherever there
  # are any.
  target_sources(rs_threads PRIVATE pkg/threads/threads_std.cc)
  target_link_libraries(rs_threads PUBLIC Threads::Threads)
endif()
if(WIN32)
  # The stack protector's runtime, seeded without the crypto provider chain.
  target_sources(rs_procctx PRIVATE pkg/procctx/stack_guard_windows.cc)
  # Functions that only end the process need no stack probes (and g++ 12
  # for mingw-w64 fails on probes in a function that never returns).
  set_source_files_properties(pkg/procctx/stack_guard_windows.cc PROPERTIES COMPILE_OPTIONS
                              -fno-stack-clash-protection)
endif()
ruleshift_library(rs_args args pkg/args/args_${RULESHIFT_PLATFORM}.cc pkg/args/split.cc)
target_link_libraries(rs_args PRIVATE rs_utf8)
ruleshift_library(rs_cli cli pkg/cli/cli.cc)
target_link_libraries(rs_cli PUBLIC rs_failure PRIVATE rs_join rs_quote rs_utf8)
ruleshift_library(rs_version version pkg/version/version.cc)
target_link_libraries(rs_version PRIVATE rs_procctx)
target_compile_definitions(rs_version PRIVATE
  RULESHIFT_OS="${RULESHIFT_OS}"
  RULESHIFT_ARCH="${RULESHIFT_ARCH}"
  RULESHIFT_VERSION="${RULESHIFT_VERSION}"
  RULESHIFT_COMMIT="${RULESHIFT_COMMIT}"
  RULESHIFT_DATE="${RULESHIFT_DATE}")
ruleshift_library(rs_jsonwrite jsonwrite pkg/jsonwrite/jsonwrite.cc)
target_link_libraries(rs_jsonwrite PUBLIC rs_memory PRIVATE rs_utf8 rs_wordscan)
ruleshift_library(rs_protojson protojson pkg/protojson/errors.cc pkg/protojson/kinds.cc pkg/protojson/lexer.cc pkg/protojson/decode.cc
  pkg/protojson/encode.cc pkg/protojson/rows.cc)
target_link_libraries(rs_protojson PUBLIC rs_failure rs_jsonwrite rs_memory protobuf::libprotobuf PRIVATE rs_quote rs_smallsort rs_threads rs_utf8 rs_wordscan)
# A program of the build machine, ruleshift_NAME from SOURCE, that writes
# OUTPUTS into the folder it is given, NAME in the build folder, which
# RULESHIFT_NAME_DIR (NAME in upper case) then names; the target NAME
# stands for them. A cross or fuzzing build has them from its half on the
# build machine (cmake/native.cmake), where the same program runs.
function(ruleshift_generator name source comment)
  cmake_parse_arguments(arg "" "" "LIBRARIES;OUTPUTS" ${ARGN})
  string(TOUPPER ${name} upper)
  if(RULESHIFT_NATIVE_DIR)
    set(RULESHIFT_${upper}_DIR ${RULESHIFT_NATIVE_DIR}/${name} PARENT_SCOPE)
    add_custom_target(${name} DEPENDS native)
    return()
  endif()
  set(dir ${CMAKE_BINARY_DIR}/${name})
  add_executable(ruleshift_${name} ${source})
  ruleshift_warnings(ruleshift_${name})
  target_link_libraries(ruleshift_${name} PRIVATE ${arg_LIBRARIES})
  ruleshift_link_schemas(ruleshift_${name})
  list(TRANSFORM arg_OUTPUTS PREPEND ${dir}/)
  add_custom_command(
    OUTPUT ${arg_OUTPUTS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ruleshift_${name} ${dir}
    DEPENDS ruleshift_${name}
    COMMENT "${comment}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${arg_OUTPUTS})
  set(RULESHIFT_${upper}_DIR ${dir} PARENT_SCOPE)
endfunction()

# The document types (pkg/doctypes), written from the schema files.
ruleshift_generator(doctypes pkg/doctypes/generate.cc "Writing the document types" OUTPUTS doctypes.inc)
ruleshift_library(rs_doctypes doctypes pkg/doctypes/doctypes.cc ${RULESHIFT_DOCTYPES_DIR}/doctypes.inc)
target_include_directories(rs_doctypes PRIVATE ${RULESHIFT_DOCTYPES_DIR})
target_link_libraries(rs_doctypes PUBLIC protobuf::libprotobuf PRIVATE schema_headers)
if(RULESHIFT_NATIVE_DIR)
  add_dependencies(rs_doctypes doctypes)
endif()
ruleshift_library(rs_resource resource pkg/resource/resource.cc)
target_link_libraries(rs_resource PUBLIC protobuf::libprotobuf)
# The program's name and description, as the project states them.
configure_file(pkg/cmd/about.h.in ${CMAKE_BINARY_DIR}/pkg/cmd/include/cmd/about.h @ONLY)
ruleshift_library(rs_cmd cmd pkg/cmd/convert.cc pkg/cmd/load.cc pkg/cmd/transform.cc pkg/cmd/decision.cc
  pkg/cmd/plan.cc pkg/cmd/render.cc pkg/cmd/write_pool.cc pkg/cmd/persist.cc)
target_include_directories(rs_cmd PUBLIC ${CMAKE_BINARY_DIR}/pkg/cmd/include)
target_link_libraries(rs_cmd PUBLIC schema_headers rs_cli rs_failure rs_memory rs_procctx rs_protojson
  PRIVATE rs_doctypes rs_fileio rs_jsonwrite rs_resource rs_smallsort rs_status rs_threads rs_utf8 rs_version)

# Test support: what tests, fuzzers and benchmarks need of the packages'
# insides, behind headers of their own (pkg/<name>/testing/include).
function(ruleshift_testing_library name dir)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/pkg/${dir}/testing/include
                             PRIVATE ${CMAKE_SOURCE_DIR}/pkg/${dir})
  ruleshift_warnings(${name})
endfunction()
if(RULESHIFT_TESTS OR RULESHIFT_FUZZ OR RULESHIFT_BENCH)
  ruleshift_testing_library(rs_protojson_testing protojson pkg/protojson/testing/keys.cc)
  target_link_libraries(rs_protojson_testing PUBLIC rs_protojson)
  ruleshift_testing_library(rs_cmd_testing cmd pkg/cmd/testing/convert_testing.cc)
  target_link_libraries(rs_cmd_testing PUBLIC rs_cmd rs_cli_testing PRIVATE rs_jsonwrite rs_resource)
  add_library(rs_cli_testing INTERFACE)
  target_include_directories(rs_cli_testing INTERFACE ${CMAKE_SOURCE_DIR}/pkg/cli/testing/include)
  target_link_libraries(rs_cli_testing INTERFACE rs_cli)
endif()
