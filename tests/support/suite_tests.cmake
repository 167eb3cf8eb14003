# One ctest entry per test suite: `<folder>.<Suite>` runs the program with
# --gtest_filter=<Suite>.*, so the suite's tests share one process start
# (an ASan program with the whole core takes a good fraction of a second to
# start) and its fixtures. A failing entry's output names each failing test.
#
# Like gtest_discover_tests(... DISCOVERY_MODE PRE_TEST), the list is read
# from the program when ctest starts and the program is newer than the list.
#
#   dunmere_suite_tests(<target> <folder> [EXCLUDE <regex>] [ALONE <regex>]
#                       [ALONE_LOCK <name>] [ENVIRONMENT <vars>])
#
# Suites whose names match EXCLUDE get no entry here; those matching ALONE
# get one entry per test, `<Suite>.<Test>`, each in a process of its own, and
# with ALONE_LOCK no two of those run at once. The long entries get a COST
# from support/entry_costs.cmake.

function(dunmere_suite_tests target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "EXCLUDE;ALONE;ALONE_LOCK;ENVIRONMENT" "")
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(program [==[$<TARGET_FILE:${target}>]==])
set(list_file [==[${list_file}]==])
if(EXISTS \"\${program}\")
  if(NOT EXISTS \"\${list_file}\" OR \"\${program}\" IS_NEWER_THAN \"\${list_file}\"
     OR \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN \"\${list_file}\"
     OR [==[${CMAKE_CURRENT_FUNCTION_LIST_DIR}/entry_costs.cmake]==] IS_NEWER_THAN \"\${list_file}\"
     OR [==[${CMAKE_CURRENT_FUNCTION_LIST_DIR}/suite_list.cmake]==] IS_NEWER_THAN \"\${list_file}\")
    set(folder [==[${folder}]==])
    set(exclude [==[${arg_EXCLUDE}]==])
    set(alone [==[${arg_ALONE}]==])
    set(alone_lock [==[${arg_ALONE_LOCK}]==])
    set(environment [==[${arg_ENVIRONMENT}]==])
    set(working_directory [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    include([==[${CMAKE_CURRENT_FUNCTION_LIST_DIR}/suite_list.cmake]==])
  endif()
  include(\"\${list_file}\")
else()
  add_test([==[${folder}.NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
