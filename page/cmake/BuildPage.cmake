# npm run build (Vite), then a copy of dist/ for this build directory, so that
# the archive and the tests see the same files even if another build directory
# rebuilds the page later.
#   cmake -DNPM=<npm> -DPAGE_DIR=<page> -DDIST_COPY=<dir> -DSTAMP=<file> -P BuildPage.cmake
include("${CMAKE_CURRENT_LIST_DIR}/PageLock.cmake")

execute_process(COMMAND "${NPM}" run build
    WORKING_DIRECTORY "${PAGE_DIR}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm run build failed in ${PAGE_DIR}")
endif()
if(NOT EXISTS "${PAGE_DIR}/dist/index.html")
    message(FATAL_ERROR "The page's build left no ${PAGE_DIR}/dist/index.html")
endif()

file(REMOVE_RECURSE "${DIST_COPY}")
file(COPY "${PAGE_DIR}/dist/" DESTINATION "${DIST_COPY}")
file(TOUCH "${STAMP}")
