# Writes the release package into OUT:
#   NAME/       KALVEX.COM, QORIN.COM, their manuals, LICENSE.TXT, KALVEX.LSM
#   NAME.zip    the same files, for unpacking on a DOS machine
#   NAME-src.tar.gz   the source tree of the tag on HEAD, or of HEAD
# where NAME is kalvex-<version>-qorin-<version>, the versions as the
# programs' own version texts in harness/kalvex.json and qorin.json state them.
#
#   cmake -DSOURCE_DIR=... -DPROGRAMS=<folder of the .COM files> -DOUT=... -P release.cmake
#
# Needs only CMake (its tar writes the zip); git for the source archive.
cmake_minimum_required(VERSION 3.16)
foreach(var SOURCE_DIR PROGRAMS OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "release.cmake needs -D${var}=...")
  endif()
endforeach()

# The version in the first text of data file (under harness/) that matches
# pattern, whose first group is the version.
function(version_from data pattern var)
  file(STRINGS ${SOURCE_DIR}/harness/${data} hits REGEX "${pattern}")
  if(NOT hits)
    message(FATAL_ERROR "no version text in harness/${data} (looked for ${pattern})")
  endif()
  list(GET hits 0 hit)
  string(REGEX MATCH "${pattern}" ignored "${hit}")
  set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
version_from(kalvex.json "\"Kalvex Ver\\.([0-9]+\\.[0-9]+)" KALVEX_VERSION)
version_from(qorin.json "\"qorin Version ([0-9]+\\.[0-9]+)" QORIN_VERSION)
set(NAME kalvex-${KALVEX_VERSION}-qorin-${QORIN_VERSION})
set(DIR ${OUT}/${NAME})

find_program(GIT git)
set(GIT_OK OFF)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --verify -q HEAD
                  OUTPUT_VARIABLE HEAD_COMMIT RESULT_VARIABLE failed
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed)
    set(GIT_OK ON)
  endif()
endif()

# The date of the packaged commit, so that a package made twice is the same.
if(GIT_OK)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%cs HEAD
                  OUTPUT_VARIABLE DATE OUTPUT_STRIP_TRAILING_WHITESPACE)
else()
  string(TIMESTAMP DATE "%Y-%m-%d" UTC)
endif()

# DOS text: CR LF line ends, ASCII, lines that fit an 80-column screen
# (TYPE and MORE wrap a line of 80 into an empty one).
function(write_dos_text from to)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  if(text MATCHES "[^\t\n -~]")
    message(FATAL_ERROR "${from}: a DOS text must be plain ASCII")
  endif()
  string(REPEAT "[^\n]" 80 tooLong)
  if(text MATCHES "${tooLong}[^\n]*")
    message(FATAL_ERROR "${from}: a line of more than 79 columns: ${CMAKE_MATCH_0}")
  endif()
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${to} "${text}")
endfunction()

file(REMOVE_RECURSE ${DIR})
file(REMOVE ${OUT}/${NAME}.zip ${OUT}/${NAME}-src.tar.gz)
file(MAKE_DIRECTORY ${DIR})
foreach(program KALVEX QORIN)
  if(NOT EXISTS ${PROGRAMS}/${program}.COM)
    message(FATAL_ERROR "${PROGRAMS}/${program}.COM is missing: build it first")
  endif()
  file(COPY ${PROGRAMS}/${program}.COM DESTINATION ${DIR})
  write_dos_text(${SOURCE_DIR}/packaging/${program}.TXT ${DIR}/${program}.TXT)
endforeach()
write_dos_text(${SOURCE_DIR}/LICENSE ${DIR}/LICENSE.TXT)

set(lsm ${OUT}/KALVEX.LSM.in)
file(WRITE ${lsm} "Begin3
Title:          Kalvex and qorin
Version:        Kalvex ${KALVEX_VERSION}, qorin ${QORIN_VERSION}
Entered-date:   ${DATE}
Description:    Edit the environment of the DOS shell that runs them:
                KALVEX sets, shows, removes and extends variables with a
                small line language; QORIN inserts, appends and deletes
                PATH elements. Parent or primary shell.
Keywords:       environment, variables, PATH, shell, batch, DOS
Author:         The Kalvex and qorin developers
Maintained-by:  The Kalvex and qorin developers
Platforms:      DOS 3.0 or later, 80386 or later
Copying-policy: MIT (see LICENSE.TXT)
End
")
write_dos_text(${lsm} ${DIR}/KALVEX.LSM)
file(REMOVE ${lsm})

set(FILES KALVEX.COM QORIN.COM KALVEX.TXT QORIN.TXT LICENSE.TXT KALVEX.LSM)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT}/${NAME}.zip --format=zip "--mtime=${DATE} 00:00:00 UTC"
          -- ${FILES}
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not write ${OUT}/${NAME}.zip")
endif()
message(STATUS "Release ${NAME}: ${DIR}/ and ${OUT}/${NAME}.zip")

if(NOT GIT_OK)
  message(STATUS "No git repository at ${SOURCE_DIR}: no source archive")
  return()
endif()
execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} describe --tags --exact-match HEAD
                OUTPUT_VARIABLE TAG RESULT_VARIABLE untagged
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(untagged)
  set(REF HEAD)
  string(SUBSTRING ${HEAD_COMMIT} 0 12 short)
  set(WHAT "HEAD (${short}): no tag points at HEAD")
else()
  set(REF ${TAG})
  set(WHAT "tag ${TAG}")
endif()
execute_process(
  COMMAND ${GIT} -C ${SOURCE_DIR} archive --format=tar.gz --prefix=${NAME}/
          -o ${OUT}/${NAME}-src.tar.gz ${REF}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "git archive ${REF} failed")
endif()
execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                OUTPUT_VARIABLE changes)
message(STATUS "Source archive of ${WHAT}: ${OUT}/${NAME}-src.tar.gz")
if(changes)
  message(STATUS "The working tree has changes that the source archive does not hold")
endif()
