# npm ci, unless node_modules already holds what package-lock.json names.
#   cmake -DNPM=<npm> -DPAGE_DIR=<page> -DSTAMP=<file> -P InstallPageModules.cmake
# npm rewrites node_modules/.package-lock.json on every install, so an install
# older than the lock file, or none at all, needs npm ci.
include("${CMAKE_CURRENT_LIST_DIR}/PageLock.cmake")

set(installed "${PAGE_DIR}/node_modules/.package-lock.json")
if(NOT EXISTS "${installed}" OR "${PAGE_DIR}/package-lock.json" IS_NEWER_THAN "${installed}")
    execute_process(COMMAND "${NPM}" ci --no-audit --no-fund
        WORKING_DIRECTORY "${PAGE_DIR}"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "npm ci failed in ${PAGE_DIR}")
    endif()
endif()

file(TOUCH "${STAMP}")
