# Installs the build into a fresh prefix and checks that the programs, the
# show's data and a man page for each program are there, and that each page
# renders. Run as cmake -DBUILD_DIR=... -DPREFIX=... -P install_check.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file bin/brontile bin/modplay share/brontile/brontile.mod share/brontile/brontile.dat
             share/man/man1/brontile.1 share/man/man1/modplay.1)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
foreach(program brontile modplay)
  execute_process(COMMAND man -l ${PREFIX}/share/man/man1/${program}.1 OUTPUT_VARIABLE page ERROR_QUIET
                  RESULT_VARIABLE failed)
  if(failed OR NOT page MATCHES "EXIT STATUS")
    message(FATAL_ERROR "${program}(1) does not render with its exit status section")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
