# brontile_dos_program(NAME DIR SOURCES...) builds DIR/NAME.COM for
# real-mode DOS from a program's C++ and assembly sources, with this folder's
# platform (start-up included) and the runtime. The build holds the 16-bit limits:
# no libgcc is linked (64-bit arithmetic fails to link), the assembler's
# warnings are errors (a constant address cut to 16 bits stops the build),
# and com.ld asserts that code, data, bss and stack end below 10000h.
find_program(BRONTILE_DOS_CXX NAMES g++)
find_program(BRONTILE_DOS_LD NAMES ld)
find_program(BRONTILE_DOS_OBJCOPY NAMES objcopy)

# Probed again at each configure until found, so installing g++-multilib
# later is enough.
if(NOT BRONTILE_DOS_TOOLCHAIN)
  set(probe ${CMAKE_BINARY_DIR}/dos_toolchain_probe.cpp)
  file(WRITE ${probe} "#include <cstdint>\nint f(int a) { return a + 1; }\n")
  set(found OFF)
  if(BRONTILE_DOS_CXX AND BRONTILE_DOS_LD AND BRONTILE_DOS_OBJCOPY)
    execute_process(COMMAND ${BRONTILE_DOS_CXX} -m16 -ffreestanding -c ${probe} -o ${probe}.o
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0)
      set(found ON)
    endif()
  endif()
  set(BRONTILE_DOS_TOOLCHAIN ${found} CACHE BOOL "16-bit g++ for the DOS programs found" FORCE)
endif()

set(BRONTILE_DOS_FLAGS
  -m16 -march=i386 -Os -std=c++20 -ffreestanding -fno-exceptions -fno-rtti
  -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-pic -fno-pie -fno-threadsafe-statics
  -fno-stack-protector -fno-use-cxa-atexit -nostdlib -fno-builtin -ffunction-sections -fdata-sections
  -Wall -Wextra -Wno-unused-parameter -Werror -Wa,--fatal-warnings
  -DBRONTILE_DOS -I${PROJECT_SOURCE_DIR}
  CACHE INTERNAL "g++ flags of the DOS programs")
set(BRONTILE_DOS_LINK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/com.ld CACHE INTERNAL "linker script of the DOS programs")
set(BRONTILE_DOS_START ${CMAKE_CURRENT_LIST_DIR}/start.S CACHE INTERNAL "start-up of the DOS programs")
file(GLOB platform_sources ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.S
  ${CMAKE_CURRENT_LIST_DIR}/../runtime/*.cpp)
set(BRONTILE_DOS_PLATFORM ${platform_sources} CACHE INTERNAL "the platform and runtime of the DOS programs")
set(BRONTILE_DOS_LD_FLAGS -m elf_i386 --gc-sections --fatal-warnings --no-warn-rwx-segments
  -T ${BRONTILE_DOS_LINK_SCRIPT} CACHE INTERNAL "ld flags of the DOS programs")

function(brontile_dos_program name dir)
  set(objects)
  set(objdir ${CMAKE_CURRENT_BINARY_DIR}/${name}.objects)
  foreach(source ${BRONTILE_DOS_PLATFORM} ${ARGN})
    get_filename_component(source ${source} REALPATH)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    string(REPLACE "/" "_" flat ${relative})
    set(object ${objdir}/${flat}.o)
    add_custom_command(OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${objdir}
      COMMAND ${BRONTILE_DOS_CXX} ${BRONTILE_DOS_FLAGS} -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "DOS ${relative}"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set(elf ${CMAKE_CURRENT_BINARY_DIR}/${name}.elf)
  set(com ${dir}/${name}.COM)
  add_custom_command(OUTPUT ${com}
    COMMAND ${BRONTILE_DOS_LD} ${BRONTILE_DOS_LD_FLAGS} -Map=${CMAKE_CURRENT_BINARY_DIR}/${name}.map -o ${elf} ${objects}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${BRONTILE_DOS_OBJCOPY} -O binary ${elf} ${com}
    DEPENDS ${objects} ${BRONTILE_DOS_LINK_SCRIPT}
    COMMENT "DOS ${name}.COM"
    VERBATIM)
  add_custom_target(${name}_com ALL DEPENDS ${com})
  set_property(TARGET ${name}_com PROPERTY COM_FILE ${com})
endfunction()
