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
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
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
if(RULESHIFT_VERSION)
  set(CPACK_PACKAGE_VERSION ${RULESHIFT_VERSION})
else()
  set(CPACK_PACKAGE_VERSION 0.0.0)
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The architecture the program is built for (Debian's names are the version
# line's), not the build machine's.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${RULESHIFT_ARCH})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ruleshift developers <ruleshift@example.com>")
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
