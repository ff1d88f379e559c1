# Builds the Debian package from a finished build folder, as scripts/package.sh does, after
# removing the one an earlier run left, so what the later tests read is this build's.
#   cmake -DBUILD_DIR=... -DPACKAGE_FILE=... -DCPACK=... -P build_package.cmake
file(REMOVE ${PACKAGE_FILE})
execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${BUILD_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed (${result})")
endif()
if(NOT EXISTS ${PACKAGE_FILE})
  message(FATAL_ERROR "cpack made no ${PACKAGE_FILE}")
endif()
