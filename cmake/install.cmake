# What `cmake --install` puts in place: the two programs, the show's data and
# a manual page for each, nothing built for tests, benchmarks or fuzzing.
if(NOT TARGET brontile OR NOT TARGET modplay)
  return()
endif()
include(GNUInstallDirs)

# brontile reads its data from the current folder, as on DOS; the command on
# the PATH is a wrapper that finds the installed pair, relative to itself so
# that --prefix given at install time holds.
set(BRONTILE_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/brontile)
set(BRONTILE_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/brontile)
file(RELATIVE_PATH BRONTILE_BIN_TO_PROGRAM /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${BRONTILE_PROGRAM_DIR}/brontile)
file(RELATIVE_PATH BRONTILE_BIN_TO_DATA /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${BRONTILE_SHARE_DIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/brontile-wrapper.sh.in ${CMAKE_BINARY_DIR}/install/brontile @ONLY)

install(TARGETS modplay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS brontile RUNTIME DESTINATION ${BRONTILE_PROGRAM_DIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/install/brontile DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${BRONTILE_MODULE_FILE} ${BRONTILE_PICTURE_FILE} DESTINATION ${BRONTILE_SHARE_DIR})

# The pages come from each program's own --help and --version, so an option
# added later is in its page at the next build; man/*.h2m add the rest.
find_program(HELP2MAN help2man REQUIRED)
set(pages)
foreach(program brontile modplay)
  set(source ${PROJECT_SOURCE_DIR}/man/${program}.h2m)
  set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${HELP2MAN} --no-info --section=1 --include=${source} --output=${page} $<TARGET_FILE:${program}>
    DEPENDS ${program} ${source}
    COMMENT "Writing the manual page ${program}.1"
    VERBATIM)
  list(APPEND pages ${page})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${pages})
install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
