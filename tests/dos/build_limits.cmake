# Builds small programs the way the DOS programs are built and checks that
# the build refuses what a 16-bit real-mode program must not contain:
#   cmake -DCXX=... -DLD=... -DFLAGS=... -DLD_FLAGS=... -DSTART=start.S -DWORK=dir -P build_limits.cmake
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CXX} ${FLAGS} -c ${START} -o ${WORK}/start.o RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the start-up does not assemble")
endif()

# name | expected: "links" or a word of the refusal | body of brontile_start,
# with "@" for ";" (CMake lists are split at semicolons)
set(cases
  "32-bit arithmetic|links|volatile unsigned a = 100000, b = 7@ a = (a / b * b % 1000) << 3@"
  "64-bit division|__udivdi3|volatile unsigned long long a = 1ull << 40, b = 3@ a = a / b@"
  "64-bit remainder|__umoddi3|volatile unsigned long long a = 1ull << 40, b = 3@ a = a % b@"
  "constant address above FFFFh|shortened|*(volatile unsigned char*)0x12345 = 1@"
  "data beyond one segment|one 64 KB segment|static char big[60000]@ char* volatile p = big@ p[59999] = 1@")

set(failures 0)
foreach(entry ${cases})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 expected)
  list(GET parts 2 body)
  string(REPLACE "@" ";" body "${body}")
  set(source ${WORK}/probe.cpp)
  file(WRITE ${source} "extern \"C\" void brontile_start() { ${body} }\n")
  execute_process(COMMAND ${CXX} ${FLAGS} -c ${source} -o ${WORK}/probe.o
                  RESULT_VARIABLE compiled OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(linked 1)
  if(compiled EQUAL 0)
    execute_process(COMMAND ${LD} ${LD_FLAGS} -o ${WORK}/probe.elf ${WORK}/start.o ${WORK}/probe.o
                    RESULT_VARIABLE linked OUTPUT_VARIABLE lout ERROR_VARIABLE lerr)
    string(APPEND err "${lout}${lerr}")
  endif()
  if(expected STREQUAL "links")
    if(NOT linked EQUAL 0)
      message(SEND_ERROR "${name}: should build, but: ${err}")
      math(EXPR failures "${failures} + 1")
    endif()
  elseif(linked EQUAL 0)
    message(SEND_ERROR "${name}: the build accepted it")
    math(EXPR failures "${failures} + 1")
  elseif(NOT err MATCHES "${expected}")
    message(SEND_ERROR "${name}: refused, but not for the reason expected (${expected}): ${err}")
    math(EXPR failures "${failures} + 1")
  else()
    message(STATUS "${name}: refused as it should be")
  endif()
endforeach()
