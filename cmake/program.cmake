# The program: its sources, the Windows resource, its link (static, hardened,
# stripped), its third-party notices and the launcher the tests start it by.
add_executable(ruleshift cmd/ruleshift/main.cc)
# On Windows the program carries a version resource (from the stamps) and a
# manifest: run as the invoker, made for Windows 10 and 11, long paths.
if(WIN32)
  enable_language(RC)
  string(REGEX MATCHALL "[0-9]+" version_numbers "${RULESHIFT_VERSION_TEXT}")
  list(APPEND version_numbers 0 0 0 0)
  list(SUBLIST version_numbers 0 4 version_numbers)
  string(JOIN "," RULESHIFT_VERSION_COMMAS ${version_numbers})
  set(RULESHIFT_MANIFEST "${CMAKE_SOURCE_DIR}/cmd/ruleshift/ruleshift.manifest")
  configure_file(cmd/ruleshift/ruleshift.rc.in ${CMAKE_BINARY_DIR}/ruleshift.rc @ONLY)
  target_sources(ruleshift PRIVATE ${CMAKE_BINARY_DIR}/ruleshift.rc)
endif()
ruleshift_warnings(ruleshift)
target_link_libraries(ruleshift PRIVATE rs_args rs_cmd rs_fileio)
# Its third-party notices come from its link map: every library it took
# code from, with the Debian package, version and copyright of each (the
# WebAssembly module's as well: the page and the npm package carry them).
if(NOT RULESHIFT_SANITIZE)
  set(notices_map_args)
  if(RULESHIFT_DEPS_PREFIX)
    # protobuf in a cross-built prefix is built from the Debian source
    # package of the build machine's own.
    set(notices_map_args ${RULESHIFT_DEPS_PREFIX}/lib/libprotobuf=libprotobuf-dev)
  endif()
  target_link_options(ruleshift PRIVATE -Wl,-Map=${CMAKE_BINARY_DIR}/ruleshift.map)
  add_custom_command(TARGET ruleshift POST_BUILD
    COMMAND ${CMAKE_SOURCE_DIR}/tools/notices.sh ruleshift ${RULESHIFT_PLATFORM_NAME} "${RULESHIFT_COMMIT}"
            ${CMAKE_BINARY_DIR}/ruleshift.map ${CMAKE_BINARY_DIR} ${notices_map_args}
    COMMENT "Writing the third-party notices"
    VERBATIM)
endif()

# A one-assertion run is mostly process start: the program is static, so
# the dynamic loader has no relocations to make, and unused sections go.
# It is also position-independent where the target allows (its address is
# randomised) and its relocations are read-only once resolved.
if(NOT RULESHIFT_SANITIZE)
  if(WIN32)
    # No link time in the header: two builds of one commit are the same.
    target_link_options(ruleshift PRIVATE -static -Wl,--gc-sections -Wl,--no-insert-timestamp)
  elseif(RULESHIFT_WASI)
    # A stack as deep as the native programs' (the decoder's nesting
    # allowance needs it), and linear memory that may grow to the whole
    # 4 GiB a 32-bit module can address. The memory comes from the host,
    # which can then give the page's next run the one the last run used
    # (web/wasi.js has these sizes too).
    set(RULESHIFT_WASI_LINK_OPTIONS -Wl,--gc-sections -Wl,-z,stack-size=8388608 -Wl,--initial-memory=16777216
                                    -Wl,--max-memory=4294967296)
    target_link_options(ruleshift PRIVATE ${RULESHIFT_WASI_LINK_OPTIONS} -Wl,--import-memory)
  else()
    target_link_options(ruleshift PRIVATE -Wl,--gc-sections)
    ruleshift_harden_program(ruleshift)
  endif()
endif()
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  target_link_options(ruleshift PRIVATE -s)
  if(NOT WIN32 AND NOT RULESHIFT_WASI)
    # The compilers' version notes of every linked object say nothing about
    # the program.
    add_custom_command(TARGET ruleshift POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:ruleshift>
      VERBATIM)
  endif()
endif()
# The module the web page loads is optimised for size by binaryen's
# wasm-opt: a fifth smaller (1.69 MB to 1.33 MB; gzipped 419 KB to 397 KB)
# at the same speed. clang would run wasm-opt at the build's level itself
# when linking; -O0 at the link leaves it to this one run, which makes a
# module 25 KB smaller. The linker puts nothing below 1 KiB (its data
# begins there), so wasm-opt may fold small constant offsets into the
# loads and stores that add them: 15 KB smaller again, 3 KB gzipped.
function(ruleshift_wasm_optimise target)
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    find_program(RULESHIFT_WASM_OPT wasm-opt REQUIRED)
    target_link_options(${target} PRIVATE -O0)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${RULESHIFT_WASM_OPT} -O2 -Oz --low-memory-unused --enable-sign-ext --enable-mutable-globals --enable-bulk-memory
              --enable-nontrapping-float-to-int $<TARGET_FILE:${target}> -o $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()
if(RULESHIFT_WASI)
  ruleshift_wasm_optimise(ruleshift)
endif()
ruleshift_link_schemas(ruleshift)
install(TARGETS ruleshift RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The same objects linked a second way: a generic WASI command
# (ruleshift-command.wasm) that exports its memory instead of taking the
# page's, so that wasmtime, wasmer and node's own node:wasi run it.
if(RULESHIFT_WASI AND NOT RULESHIFT_SANITIZE)
  add_executable(ruleshift_command cmd/ruleshift/main.cc)
  set_target_properties(ruleshift_command PROPERTIES OUTPUT_NAME ruleshift-command)
  ruleshift_warnings(ruleshift_command)
  target_link_libraries(ruleshift_command PRIVATE rs_args rs_cmd rs_fileio)
  ruleshift_link_schemas(ruleshift_command)
  target_link_options(ruleshift_command PRIVATE ${RULESHIFT_WASI_LINK_OPTIONS})
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_link_options(ruleshift_command PRIVATE -s)
  endif()
  ruleshift_wasm_optimise(ruleshift_command)
endif()

# The launcher beside the platform file: a script that starts this build's
# program on the build machine, through the emulator the toolchain file
# names for a program the machine cannot start itself (qemu, wine, or node
# with the page's loader). The end-to-end tests and build.sh start the
# program through it.
set(launch_words)
foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR ITEMS "$<TARGET_FILE:ruleshift>")
  string(REPLACE "'" "'\\''" word "${word}")
  string(APPEND launch_words "'${word}' ")
endforeach()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/launch CONTENT "#!/bin/sh\nexec ${launch_words}\"$@\"\n"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
