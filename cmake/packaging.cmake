# What each release artifact holds, as install components, from which
# build.sh stages them (`cmake --install BUILD --component NAME --prefix
# STAGE`): adding a file to a release is one line here.
#   (none)   `cmake --install`, and the Debian package CPack makes of it
#   archive  the platform's archive, one flat folder: the Linux tar, the
#            Windows zip, or the page's zip
#   npm      the platform's npm package: its native program, or, from the
#            WebAssembly build, `ruleshift` with the command and the module
#   module   the WebAssembly build's generic WASI command module, with its
#            notices
# The archive's and the npm package's files are left out of a plain
# install.
macro(ruleshift_ship component)
  install(${ARGN} COMPONENT ${component} EXCLUDE_FROM_ALL)
endmacro()

# The users' README of the archive, from the README's sections for this
# kind of platform.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/README.txt
  COMMAND ${CMAKE_SOURCE_DIR}/tools/user-readme.sh ${RULESHIFT_PLATFORM_NAME} ${RULESHIFT_VERSION_TEXT} "${RULESHIFT_SOURCE_URL}"
          > ${CMAKE_BINARY_DIR}/README.txt
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/tools/user-readme.sh
  VERBATIM)
add_custom_target(user_readme ALL DEPENDS ${CMAKE_BINARY_DIR}/README.txt)
# The notices come from the program's link map (cmake/program.cmake), which
# a sanitized build, never released, does not write.
set(notices "")
set(licenses "")
if(NOT RULESHIFT_SANITIZE)
  set(notices ${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)
  if(NOT RULESHIFT_WASI)
    set(licenses ${CMAKE_BINARY_DIR}/licenses)
  endif()
endif()
ruleshift_ship(archive FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
if(WIN32 AND notices)
  # In the Windows zip every text file has CRLF line ends, as Notepad of any
  # age shows them: the notices and the licence texts are written so as
  # they are installed.
  install(CODE "
    file(GLOB texts \"${CMAKE_BINARY_DIR}/licenses/*.txt\")
    foreach(text IN ITEMS \"${notices}\" \${texts})
      file(READ \"\${text}\" body)
      string(REPLACE \"\\n\" \"\\r\\n\" body \"\${body}\")
      string(REPLACE \"${CMAKE_BINARY_DIR}/\" \"\" name \"\${text}\")
      file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${name}\" \"\${body}\")
    endforeach()
  " COMPONENT archive EXCLUDE_FROM_ALL)
else()
  ruleshift_ship(archive FILES ${notices} DESTINATION .)
  if(licenses)
    ruleshift_ship(archive DIRECTORY ${licenses} DESTINATION .)
  endif()
endif()
if(NOT RULESHIFT_WASI)
  ruleshift_ship(archive FILES ${schema_files} DESTINATION schemas)
endif()
if(WIN32)
  # The licence as a text file a double-click opens, with CRLF line ends.
  file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
  string(REPLACE "\n" "\r\n" licence "${licence}")
  file(WRITE ${CMAKE_BINARY_DIR}/LICENSE.txt "${licence}")
  ruleshift_ship(archive FILES ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)
  ruleshift_ship(archive TARGETS ruleshift RUNTIME DESTINATION .)
elseif(RULESHIFT_WASI)
  # The page's folder (tools/web-folder.sh), made for a release by the
  # target web.
  add_custom_target(web COMMAND ${CMAKE_SOURCE_DIR}/tools/web-folder.sh ${CMAKE_BINARY_DIR} DEPENDS ruleshift
                    VERBATIM)
  ruleshift_ship(archive DIRECTORY ${CMAKE_BINARY_DIR}/web/ DESTINATION .)
  ruleshift_ship(archive FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION .)
  # It links what the page's module links, so their notices are the same.
  if(TARGET ruleshift_command)
    ruleshift_ship(module FILES $<TARGET_FILE:ruleshift_command> ${notices} DESTINATION .)
  endif()
else()
  ruleshift_ship(archive TARGETS ruleshift RUNTIME DESTINATION .)
  ruleshift_ship(archive PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/install.sh DESTINATION .)
  ruleshift_ship(archive FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/platform ${generated}/ruleshift.1
                 DESTINATION .)
  set(completion_files ruleshift.bash _ruleshift ruleshift.fish)
  list(TRANSFORM completion_files PREPEND ${generated}/completions/)
  ruleshift_ship(archive FILES ${completion_files} DESTINATION completions)
endif()

# The npm package, whose name build.sh finds in npm-package; its home page
# is the source's address, when there is one.
set(VERSION ${RULESHIFT_VERSION_TEXT})
set(HOMEPAGE "")
if(RULESHIFT_SOURCE_URL)
  set(HOMEPAGE "\n  \"homepage\": \"${RULESHIFT_SOURCE_URL}\",")
endif()
if(RULESHIFT_WASI)
  set(RULESHIFT_NPM_PACKAGE ruleshift)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/packaging/npm/ruleshift/ DESTINATION . COMPONENT npm EXCLUDE_FROM_ALL
          PATTERN *.in EXCLUDE
          REGEX "/bin/[^/]*[.]js$" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                               WORLD_EXECUTE)
  # The page's loader, made CommonJS as the rest of the package is: its
  # three exports become module.exports.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/wasi.js)
  file(READ ${CMAKE_SOURCE_DIR}/web/wasi.js loader)
  string(REGEX REPLACE "\nexport function " "\nfunction " loader "${loader}")
  file(WRITE ${CMAKE_BINARY_DIR}/npm/lib/wasi.js
       "\"use strict\";\n${loader}\nmodule.exports = { newMemory, clearMemory, run };\n")
  ruleshift_ship(npm FILES ${CMAKE_BINARY_DIR}/npm/lib/wasi.js DESTINATION lib)
  ruleshift_ship(npm FILES $<TARGET_FILE:ruleshift> DESTINATION .)
  # The optional dependencies, one per platform package, are filled in by
  # tools/npm-pack.sh from the packages packed beside this one.
  set(OPTIONAL @OPTIONAL@)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/npm/ruleshift/package.json.in ${CMAKE_BINARY_DIR}/npm/package.json
                 @ONLY)
else()
  set(RULESHIFT_NPM_PACKAGE @ruleshift/${RULESHIFT_NODE_OS}-${RULESHIFT_NODE_CPU})
  set(NAME ${RULESHIFT_NPM_PACKAGE})
  set(OS ${RULESHIFT_NODE_OS})
  set(CPU ${RULESHIFT_NODE_CPU})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/npm/platform.package.json.in ${CMAKE_BINARY_DIR}/npm/package.json
                 @ONLY)
  file(WRITE ${CMAKE_BINARY_DIR}/npm/README.md "# ${NAME}\n\nThe native ruleshift program for ${OS} on ${CPU}, \
for the `ruleshift` package.\n")
  ruleshift_ship(npm TARGETS ruleshift RUNTIME DESTINATION bin)
  ruleshift_ship(npm FILES ${CMAKE_BINARY_DIR}/npm/README.md DESTINATION .)
  if(licenses)
    ruleshift_ship(npm DIRECTORY ${licenses} DESTINATION .)
  endif()
endif()
file(WRITE ${CMAKE_BINARY_DIR}/npm-package "${RULESHIFT_NPM_PACKAGE}\n")
ruleshift_ship(npm FILES ${CMAKE_SOURCE_DIR}/LICENSE ${notices} ${CMAKE_BINARY_DIR}/npm/package.json DESTINATION .)

# The Debian package of the program, its manual page and schemas
# (./build.sh package), made by CPack from what `cmake --install` installs.
# The package's copyright file: ours, then the third-party notices of the
# program it ships.
install(CODE "
  file(READ \"${CMAKE_SOURCE_DIR}/packaging/copyright\" ours)
  file(READ \"${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.txt\" notices)
  file(WRITE \"${CMAKE_BINARY_DIR}/copyright\" \"\${ours}\n\${notices}\")
")
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(RULESHIFT_VERSION)
  set(CPACK_PACKAGE_VERSION ${RULESHIFT_VERSION})
else()
  set(CPACK_PACKAGE_VERSION 0.0.0)
endif()
# The Debian changelog of this version, dated by the commit
# (SOURCE_DATE_EPOCH, which a release sets).
string(TIMESTAMP CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/changelog
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What lintian is told of the program follows from how it was linked
# (cmake/hardening.cmake).
if(RULESHIFT_HAS_STATIC_PIE)
  set(WHY "A static position-independent program is an ELF file of the shared-object type with no libraries to name;
# lintian takes it for a shared library.")
  set(TAG shared-library-lacks-prerequisites)
else()
  set(WHY "Where the C library cannot start a static PIE, the program is static: one file that runs on any Linux
# of its processor, as the archive's is.")
  set(TAG statically-linked-binary)
endif()
configure_file(${CMAKE_SOURCE_DIR}/packaging/lintian/ruleshift.in ${CMAKE_BINARY_DIR}/lintian/ruleshift @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/lintian/ruleshift DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ruleshift)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The architecture the program is built for (Debian's names are the version
# line's), not the build machine's.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${RULESHIFT_ARCH})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RULESHIFT_MAINTAINER}")
if(RULESHIFT_SOURCE_URL)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${RULESHIFT_SOURCE_URL}")
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
# The summary is the tool's own description, as its help screen says it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "ruleshift turns a suite of directory relation checks (object, relation,
subject, expected outcome) into the same suite as authorizer decision
requests (policy path and rule, identity, resource context, same expected
outcome), one JSON document into another.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
