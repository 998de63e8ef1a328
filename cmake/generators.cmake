# The manual page, the shell completions and the JSON Schemas, each written
# at build time by a program of the build machine (in a cross or fuzzing
# build, by its half there), and where each is installed.
if(NOT RULESHIFT_NATIVE_DIR)
  # The manual page's footer shows the stamps: the version, and the day of the date.
  string(SUBSTRING "${RULESHIFT_DATE}" 0 10 manpage_date)
  add_executable(ruleshift_manpage man/manpage.cc)
  ruleshift_warnings(ruleshift_manpage)
  target_link_libraries(ruleshift_manpage PRIVATE rs_cli rs_cmd)
  ruleshift_link_schemas(ruleshift_manpage)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/ruleshift.1
    COMMAND ruleshift_manpage ${CMAKE_SOURCE_DIR}/man/sections.roff ${RULESHIFT_VERSION_TEXT} "${manpage_date}"
            > ${CMAKE_BINARY_DIR}/ruleshift.1
    DEPENDS ruleshift_manpage ${CMAKE_SOURCE_DIR}/man/sections.roff
    COMMENT "Writing the manual page"
    VERBATIM)
  # Installed compressed, as manual pages are.
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/ruleshift.1.gz
    COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/ruleshift.1 > ${CMAKE_BINARY_DIR}/ruleshift.1.gz
    DEPENDS ${CMAKE_BINARY_DIR}/ruleshift.1
    VERBATIM)
  add_custom_target(manpage ALL DEPENDS ${CMAKE_BINARY_DIR}/ruleshift.1 ${CMAKE_BINARY_DIR}/ruleshift.1.gz)

endif()

# Shell completions for bash, zsh and fish, and the web page's options, from
# the same flag table.
ruleshift_generator(completions completions/generate.cc "Writing the shell completions and the page's options"
  LIBRARIES rs_cli rs_cmd rs_jsonwrite rs_memory
  OUTPUTS ${COMPLETION_FILES})

# JSON Schemas of both documents, from the message descriptors.
ruleshift_generator(jsonschema jsonschema/generate.cc "Writing the JSON Schemas"
  LIBRARIES rs_join rs_jsonwrite rs_memory schema_headers
  OUTPUTS ${JSON_SCHEMAS})

# What the generators write is installed beside the program: from this
# build, or from its half on the build machine (cmake/native.cmake; the
# texts do not depend on the platform).
if(NOT RULESHIFT_NATIVE_DIR)
  set(generated ${CMAKE_BINARY_DIR})
else()
  set(generated ${RULESHIFT_NATIVE_DIR})
  add_custom_target(generated ALL DEPENDS native)
endif()
install(FILES ${generated}/ruleshift.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated}/completions/ruleshift.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME ruleshift)
install(FILES ${generated}/completions/_ruleshift DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${generated}/completions/ruleshift.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
set(schema_files ${JSON_SCHEMAS})
list(TRANSFORM schema_files PREPEND ${generated}/jsonschema/)
install(FILES ${schema_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/ruleshift)
