# Writes the release packages into OUT, one per program, in the layout of
# FreeDOS's packages (the folders install under the DOS directory, BIN on
# the PATH):
#   KALVEX.ZIP   APPINFO/KALVEX.LSM, BIN/KALVEX.COM,
#                DOC/KALVEX/KALVEX.TXT, DOC/KALVEX/LICENSE.TXT,
#                NLS/KALVEX.EN (the English catalogue the build writes),
#                SOURCE/KALVEX/SOURCES.ZIP (the source tree of HEAD, less what
#                .gitattributes keeps out of archives: the tests' boot images)
#   QORIN.ZIP    the same for QORIN
# and each package's folders unpacked from its zip, under OUT/KALVEX and
# OUT/QORIN, each file dated as its entry. The versions are the ones in the
# programs' own version texts (harness/kalvex.json, harness/qorin.json), the
# date is the packaged commit's: a package made twice from one commit is the
# same, byte for byte (ZIPSTAMP makes CMake's zips so).
#
#   cmake -DSOURCE_DIR=... -DPROGRAMS=<folder of the .COM and .EN files>
#         -DZIPSTAMP=<the zipstamp program> -DOUT=... -P release.cmake
#
# Needs only CMake (its tar writes the zips) and zipstamp; git for the
# sources (without git the packages have no SOURCE folder, and say so).
cmake_minimum_required(VERSION 3.16)
foreach(var SOURCE_DIR PROGRAMS ZIPSTAMP OUT)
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

# The sources, once for both packages: git's zip of HEAD, which holds the
# long names of the tree (a zip inside the package may).
file(MAKE_DIRECTORY ${OUT})
# OUT holds one release: archives of an earlier one, of another layout too,
# go first.
file(GLOB stale ${OUT}/*.zip ${OUT}/*.ZIP ${OUT}/*.tar.gz)
if(stale)
  file(REMOVE ${stale})
endif()
set(SOURCES ${OUT}/SOURCES.ZIP)
file(REMOVE ${SOURCES})
if(GIT_OK)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} archive --format=zip -o ${SOURCES} HEAD
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "git archive HEAD failed")
  endif()
endif()

set(VERSION_KALVEX ${KALVEX_VERSION})
set(VERSION_QORIN ${QORIN_VERSION})
foreach(package KALVEX QORIN)
  set(dir ${OUT}/${package})
  set(zip ${OUT}/${package}.ZIP)
  file(REMOVE_RECURSE ${dir})
  file(REMOVE ${zip})
  if(NOT EXISTS ${PROGRAMS}/${package}.COM)
    message(FATAL_ERROR "${PROGRAMS}/${package}.COM is missing: build it first")
  endif()
  set(files APPINFO/${package}.LSM BIN/${package}.COM
            DOC/${package}/${package}.TXT DOC/${package}/LICENSE.TXT NLS/${package}.EN)
  file(MAKE_DIRECTORY ${dir}/APPINFO ${dir}/BIN ${dir}/DOC/${package} ${dir}/NLS)
  file(COPY ${PROGRAMS}/${package}.COM DESTINATION ${dir}/BIN)
  write_dos_text(${SOURCE_DIR}/packaging/${package}.TXT ${dir}/DOC/${package}/${package}.TXT)
  write_dos_text(${SOURCE_DIR}/LICENSE ${dir}/DOC/${package}/LICENSE.TXT)
  # FreeDOS keeps a package's catalogues in NLS, where its NLSPATH points.
  write_dos_text(${PROGRAMS}/${package}.EN ${dir}/NLS/${package}.EN)
  set(VERSION ${VERSION_${package}})
  file(READ ${SOURCE_DIR}/packaging/${package}.LSM lsm)
  string(CONFIGURE "${lsm}" lsm @ONLY)
  file(WRITE ${OUT}/${package}.LSM.in "${lsm}")
  write_dos_text(${OUT}/${package}.LSM.in ${dir}/APPINFO/${package}.LSM)
  file(REMOVE ${OUT}/${package}.LSM.in)
  if(GIT_OK)
    file(MAKE_DIRECTORY ${dir}/SOURCE/${package})
    file(COPY ${SOURCES} DESTINATION ${dir}/SOURCE/${package})
    list(APPEND files SOURCE/${package}/SOURCES.ZIP)
  endif()

  # The files by name, in this order: no folder entries, nothing that
  # depends on the order in which the file system lists a folder.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip "--mtime=${DATE} 00:00:00 UTC"
            -- ${files}
    WORKING_DIRECTORY ${dir} RESULT_VARIABLE failed)
  if(NOT failed)
    execute_process(COMMAND ${ZIPSTAMP} ${zip} RESULT_VARIABLE failed)
  endif()
  # The files unpacked beside it are the zip's own, dated as its entries.
  if(NOT failed)
    file(REMOVE_RECURSE ${dir})
    file(MAKE_DIRECTORY ${dir})
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${dir}
                    RESULT_VARIABLE failed)
  endif()
  if(failed)
    message(FATAL_ERROR "could not write ${zip}")
  endif()
  message(STATUS "Package ${package}.ZIP, version ${VERSION}: ${zip} (unpacked: ${dir}/)")
endforeach()
file(REMOVE ${SOURCES})

if(NOT GIT_OK)
  message(STATUS "No git repository at ${SOURCE_DIR}: the packages hold no SOURCE folder")
  return()
endif()
execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} describe --tags --exact-match HEAD
                OUTPUT_VARIABLE TAG RESULT_VARIABLE untagged
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
string(SUBSTRING ${HEAD_COMMIT} 0 12 short)
if(untagged)
  set(WHAT "HEAD (${short}): no tag points at HEAD")
else()
  set(WHAT "tag ${TAG} (${short})")
endif()
execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                OUTPUT_VARIABLE changes)
message(STATUS "Sources (SOURCE/<package>/SOURCES.ZIP) of ${WHAT}")
if(changes)
  message(STATUS "The working tree has changes that the sources do not hold")
endif()
