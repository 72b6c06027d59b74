# Zips the built page: every file, deflated, named by its path inside dist/,
# with no directory entries and no comment. Members are in name order with a
# fixed modification time; libarchive also records each file's access and
# change times, so a rebuilt page always gives a new archive.
#   cmake -DDIST=<dir> -DARCHIVE=<file.zip> -P PackPageArchive.cmake
file(GLOB_RECURSE members LIST_DIRECTORIES false RELATIVE "${DIST}" "${DIST}/*")
if(NOT members)
    message(FATAL_ERROR "No built page in ${DIST}")
endif()
list(SORT members)

# cmake -E tar leaves a broken archive behind when it fails; write beside and
# replace only on success.
set(partial "${ARCHIVE}.partial")
file(REMOVE "${partial}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar cf "${partial}" --format=zip
        "--mtime=1980-01-01 00:00:00 UTC" -- ${members}
    WORKING_DIRECTORY "${DIST}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE "${partial}")
    message(FATAL_ERROR "Could not zip the page in ${DIST}")
endif()

file(RENAME "${partial}" "${ARCHIVE}")
