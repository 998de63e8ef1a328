# The build machine's half of a cross or fuzzing build: this source tree
# configured again for the machine itself, in BUILD/native, where the
# programs that write files at build time run (a cross-built one would need
# the emulator, an instrumented one the fuzzer's runtime). It writes the
# document types this build compiles in, the manual page, the
# completions, the JSON Schemas and the page's options this build installs,
# and, for a build with tests, the end-to-end tests, which start this
# build's program through its launcher and which ctest runs here with the
# unit tests. Nothing needs to be handed in: a toolchain file is enough.
set(RULESHIFT_NATIVE_DIR "")
if(CMAKE_CROSSCOMPILING OR RULESHIFT_FUZZ)
  include(ExternalProject)
  set(RULESHIFT_NATIVE_DIR ${CMAKE_BINARY_DIR}/native)
  set(native_targets doctypes manpage completions jsonschema)
  set(native_outputs doctypes/doctypes.inc ruleshift.1 ruleshift.1.gz)
  foreach(file IN LISTS COMPLETION_FILES)
    list(APPEND native_outputs completions/${file})
  endforeach()
  foreach(schema IN LISTS JSON_SCHEMAS)
    list(APPEND native_outputs jsonschema/${schema})
  endforeach()
  set(native_args -DCMAKE_BUILD_TYPE=Release -DRULESHIFT_WERROR=${RULESHIFT_WERROR}
                  "-DRULESHIFT_VERSION=${RULESHIFT_VERSION}" "-DRULESHIFT_COMMIT=${RULESHIFT_COMMIT}"
                  "-DRULESHIFT_DATE=${RULESHIFT_DATE}")
  if(RULESHIFT_TESTS AND CMAKE_CROSSCOMPILING)
    # The end-to-end tests of this build's program, and the machine's own
    # program, whose bytes it must give.
    list(APPEND native_args -DRULESHIFT_TESTS=ON -DRULESHIFT_E2E_PROGRAM=${CMAKE_BINARY_DIR}/launch
                            -DRULESHIFT_E2E_PLATFORM=${RULESHIFT_PLATFORM_NAME})
    list(APPEND native_targets ruleshift_e2e)
    list(APPEND native_outputs tests/ruleshift_e2e ruleshift)
    # The WebAssembly build tests the npm packages too: its own, and the
    # one of the machine's program built here, through their commands,
    # installed in RULESHIFT_NPM_TEST_DIR (tests/npm/install.sh).
    if(RULESHIFT_WASI)
      set(RULESHIFT_NPM_TEST_DIR ${CMAKE_BINARY_DIR}/npm-test)
      list(APPEND native_args -DRULESHIFT_E2E_NPM_DIR=${RULESHIFT_NPM_TEST_DIR})
      foreach(route IN ITEMS native node module)
        list(APPEND native_targets ruleshift_e2e_npm_${route})
        list(APPEND native_outputs tests/ruleshift_e2e_npm_${route})
      endforeach()
    endif()
  else()
    list(APPEND native_args -DRULESHIFT_TESTS=OFF)
  endif()
  list(TRANSFORM native_outputs PREPEND ${RULESHIFT_NATIVE_DIR}/)
  ExternalProject_Add(native
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${RULESHIFT_NATIVE_DIR}
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_ARGS ${native_args}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${RULESHIFT_NATIVE_DIR} --target ${native_targets}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${native_outputs}
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)
endif()
