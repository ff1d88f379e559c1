# The fuzz targets: each entry point linked with the whole library, as the
# program is, so whatever the library grows is there too. Configured only by
# run-fuzz.sh (ORRELAN_FUZZ, clang).
foreach(target obj_reader_fuzz state_reader_fuzz)
  add_executable(${target} ${CMAKE_CURRENT_LIST_DIR}/${target}.cpp)
  target_link_libraries(${target} PRIVATE orrelan)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endforeach()
