# A check of the build graph: no object of modplay's front end (the program
# and its session library) was compiled with a header of the player or the
# show, since the front end learns of the program only through its marks.
# Run as
#   cmake -DNINJA=... -DBUILD_DIR=... -DSOURCE_DIR=... -P no_player_headers.cmake
include(${SOURCE_DIR}/cmake/include_records.cmake)
find_includes("frontends/modplay/CMakeFiles/modplay[a-z_]*.dir/" "(player|show)/" found objects)
if(objects EQUAL 0)
  message(FATAL_ERROR "no dependency record of modplay's objects: build modplay first")
endif()
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "modplay's front end includes the program's own headers:\n${text}")
endif()
message(STATUS "${objects} objects of modplay, none with a player or show header")
