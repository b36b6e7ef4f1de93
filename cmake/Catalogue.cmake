# The message catalogue lib/zormsg is put together from the *.msg files that lie beside the
# headers naming their numbers.

# Adds a file of the current folder to the catalogue.
function(zor_add_messages file)
  set_property(GLOBAL APPEND PROPERTY ZOR_MESSAGE_FILES ${CMAKE_CURRENT_SOURCE_DIR}/${file})
endfunction()

# Writes the catalogue. Called once, after every folder has added its messages.
function(zor_build_catalogue)
  get_property(files GLOBAL PROPERTY ZOR_MESSAGE_FILES)
  set(catalogue ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/zormsg)
  add_custom_command(
    OUTPUT ${catalogue}
    COMMAND ${CMAKE_COMMAND} -E cat ${files} > ${catalogue}
    DEPENDS ${files}
    COMMENT "Writing the message catalogue")
  add_custom_target(catalogue ALL DEPENDS ${catalogue})
  add_dependencies(anacore catalogue)
  install(FILES ${catalogue} DESTINATION lib)
endfunction()
