# Writes the manual page zav(1): what `zav --manual` prints (the command table's own page), the
# sections of the installed program after it, compressed as Debian keeps manual pages.
#   cmake -DZAV=path/to/zav -DEXTRA=package/manual-extra.roff -DOUT=zav.1.gz -P manual.cmake
execute_process(COMMAND ${ZAV} --manual OUTPUT_VARIABLE page RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT page MATCHES "^\\.TH ZAV 1")
    message(FATAL_ERROR "zav --manual did not print the manual page (status ${rc})")
endif()
file(READ ${EXTRA} extra)
get_filename_component(dir ${OUT} DIRECTORY)
file(WRITE ${dir}/zav.1 "${page}${extra}")
execute_process(COMMAND gzip -9nf ${dir}/zav.1 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip failed")
endif()
