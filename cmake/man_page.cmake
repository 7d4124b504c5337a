# A section-1 man page made at build time by help2man from the program's
# --help and --version and the sections written in docs/man/PROGRAM.h2m,
# installed with the program.
find_program(HELP2MAN help2man)
function(brontile_man_page target)
  if(NOT HELP2MAN)
    message(STATUS "No help2man: the ${target}(1) man page is not built")
    return()
  endif()
  set(include ${PROJECT_SOURCE_DIR}/docs/man/${target}.h2m)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${target}.1)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy
      ${HELP2MAN} --no-info --section=1 --include=${include} --output=${page} $<TARGET_FILE:${target}>
    DEPENDS ${target} ${include}
    COMMENT "Man page ${target}(1)")
  add_custom_target(${target}_man ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
