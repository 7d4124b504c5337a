# Which objects of the build were compiled with which headers, from ninja's
# dependency records, for checks of the layering run with cmake -P.
#
# find_includes(OBJECTS HEADERS out_found out_objects): every object whose
# path matches the regular expression OBJECTS and that was compiled with a
# header under SOURCE_DIR matching HEADERS (a path relative to SOURCE_DIR),
# as "object includes header"; out_objects counts the objects matched, so
# that a check can tell an unbuilt tree from a clean one.
function(find_includes objects headers out_found out_objects)
  execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t deps OUTPUT_VARIABLE records RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "ninja -t deps failed")
  endif()
  string(REPLACE "\n" ";" records "${records}")
  set(object "")
  set(count 0)
  set(found)
  foreach(record IN LISTS records)
    if(record MATCHES "^([^ ].*): #deps")
      set(object "${CMAKE_MATCH_1}")
      if(object MATCHES "${objects}")
        math(EXPR count "${count} + 1")
      endif()
    elseif(object MATCHES "${objects}" AND record MATCHES "^ +${SOURCE_DIR}/(${headers})")
      string(STRIP "${record}" header)
      list(APPEND found "${object} includes ${header}")
    endif()
  endforeach()
  set(${out_found} ${found} PARENT_SCOPE)
  set(${out_objects} ${count} PARENT_SCOPE)
endfunction()
