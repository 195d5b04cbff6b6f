# Read by cpack after its command line: without -B the package is written to
# the current folder (a relative prefix), while staging stays in the build folder.
if(CPACK_PACKAGE_DIRECTORY STREQUAL "${CPACK_QUORVAN_STAGING_DIRECTORY}")
  set(CPACK_OUTPUT_FILE_PREFIX .)
endif()
