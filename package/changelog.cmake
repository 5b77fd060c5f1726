# Writes the Debian changelog of the package, one entry for the program's version, compressed as
# Debian keeps it (no name or time in the gzip header). Signed at SIGNED, seconds since 1970 (the
# SOURCE_DATE_EPOCH the build was configured with: scripts/package.sh sets it to the time of the
# commit built), so two builds write the same file; now when it is empty.
#   cmake -DVERSION=2.8.3 -DRELEASED=2013-11-14 "-DMAINTAINER=Name <address>" -DSIGNED=1700000000
#         -DOUT=changelog.gz -P changelog.cmake
if(SIGNED)
    set(ENV{SOURCE_DATE_EPOCH} ${SIGNED})
endif()
string(TIMESTAMP signed "%a, %d %b %Y %H:%M:%S +0000" UTC)
get_filename_component(dir ${OUT} DIRECTORY)
file(WRITE ${dir}/changelog "zav (${VERSION}) unstable; urgency=medium

  * Versão ${VERSION} do ZAV, de ${RELEASED}.

 -- ${MAINTAINER}  ${signed}
")
execute_process(COMMAND gzip -9nf ${dir}/changelog RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip failed")
endif()
