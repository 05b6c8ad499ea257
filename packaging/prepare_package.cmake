# Run by CPack once the package's files are in its staging folder (CPACK_PRE_BUILD_SCRIPTS), so
# that what follows holds for the Debian package only, not for cmake --install:
#   1. every program loses its symbols and the sections only the build needed, .comment (the
#      compiler's name) and .note, as Debian's dh_strip does;
#   2. lintian's overrides for the package join it.
file(GLOB_RECURSE staged_files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(staged_file IN LISTS staged_files)
  if(IS_SYMLINK "${staged_file}")
    continue()
  endif()
  # Only ELF files: they begin with 0x7F "ELF".
  file(READ "${staged_file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(COMMAND "${CPACK_QUORLIN_STRIP}" --remove-section=.comment --remove-section=.note "${staged_file}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not strip ${staged_file}")
  endif()
endforeach()

set(overrides_folder "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides_folder}")
file(COPY_FILE "${CPACK_QUORLIN_LINTIAN_OVERRIDES}" "${overrides_folder}/quorlin")
file(CHMOD "${overrides_folder}/quorlin" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
