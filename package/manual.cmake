# Writes the manual page zav(1): what `zav --manual` prints, compressed as Debian keeps manual
# pages (no name or time in the gzip header, so two builds give the same file).
#   cmake -DZAV=path/to/zav -DOUT=zav.1.gz -P manual.cmake
execute_process(COMMAND ${ZAV} --manual OUTPUT_VARIABLE page RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT page MATCHES "^'\\\\\" -\\*- coding: UTF-8 -\\*-\n\\.TH ZAV 1 ")
    message(FATAL_ERROR "zav --manual did not print the manual page (status ${rc})")
endif()
get_filename_component(dir ${OUT} DIRECTORY)
file(WRITE ${dir}/zav.1 "${page}")
execute_process(COMMAND gzip -9nf ${dir}/zav.1 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip failed")
endif()
