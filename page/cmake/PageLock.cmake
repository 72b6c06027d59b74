# Included by the page's build steps: every build directory of one source tree
# shares page/node_modules and page/dist, so npm runs in one of them at a time.
string(MD5 page_lock_key "${PAGE_DIR}")
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
    set(page_lock_dir "$ENV{TMPDIR}")
elseif(DEFINED ENV{TEMP} AND IS_DIRECTORY "$ENV{TEMP}")
    set(page_lock_dir "$ENV{TEMP}")
else()
    set(page_lock_dir "/tmp")
endif()
file(LOCK "${page_lock_dir}/quillarent-page-${page_lock_key}.lock"
    GUARD PROCESS TIMEOUT 1800 RESULT_VARIABLE page_lock_result)
if(NOT page_lock_result EQUAL 0)
    message(FATAL_ERROR "Could not lock the page's folder ${PAGE_DIR}: ${page_lock_result}")
endif()
