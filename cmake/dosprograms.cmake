# Where KALVEX.COM, QORIN.COM and the helpers of the DOS sessions come from.
# They need g++ (-m16) whatever compiles the host code. Sets DOS_PROGRAMS
# (whether this build makes them), DOS_OUTPUT_DIR (the folder of the .COM
# files) and HELPER_DIR (that of the helpers), and add_dos_build(), which
# adds what makes them:
# - with g++ as the host compiler, dosrt/ and harness/ in this build;
# - with another (clang), a build of this tree of its own in gxx/, with g++
#   and DOS_PROGRAMS_ONLY, which writes into this build's DOS_OUTPUT_DIR;
#   targets of the same names (KALVEX_com, QORIN_com, dos_helpers) stand
#   for it here;
# - without g++, nothing, and one line that says so.
set(DOS_PROGRAMS ${DOS_BUILD})
if(NOT DOS_OUTPUT_DIR)
  set(DOS_OUTPUT_DIR ${CMAKE_BINARY_DIR}/dos)
endif()
set(HELPER_DIR ${DOS_OUTPUT_DIR}/helpers)

if(DOS_PROGRAMS AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  find_program(DOS_GXX g++)
  if(NOT DOS_GXX)
    message(STATUS "g++ not found: KALVEX.COM, QORIN.COM and their DOS tests are left out (the DOS build needs g++ -m16)")
    set(DOS_PROGRAMS OFF)
  endif()
endif()

macro(add_dos_build)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_subdirectory(dosrt)
    add_subdirectory(harness)
  else()
    include(ExternalProject)
    ExternalProject_Add(dos_programs
      SOURCE_DIR ${PROJECT_SOURCE_DIR}
      BINARY_DIR ${CMAKE_BINARY_DIR}/gxx
      CMAKE_ARGS -DCMAKE_CXX_COMPILER=${DOS_GXX} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
                 -DDOS_PROGRAMS_ONLY=ON -DDOS_OUTPUT_DIR=${DOS_OUTPUT_DIR}
      BUILD_ALWAYS ON
      INSTALL_COMMAND "")
    foreach(target KALVEX_com QORIN_com dos_helpers)
      add_custom_target(${target})
      add_dependencies(${target} dos_programs)
    endforeach()
  endif()
endmacro()
