# Writes list_file: one add_test per suite that `program` lists, or one per
# test for the suites matching `alone`. Run by ctest through the include file
# dunmere_suite_tests() made; expects program, list_file, folder, exclude,
# alone, environment and working_directory set.

execute_process(COMMAND "${program}" --gtest_list_tests
  WORKING_DIRECTORY "${working_directory}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${program} --gtest_list_tests failed (${result}):\n${errors}")
endif()

function(add_entry name filter)
  set(script "${script}add_test([==[${name}]==] [==[${program}]==] [==[--gtest_filter=${filter}]==])\n")
  string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${working_directory}]==]"
    " ENVIRONMENT [==[${environment}]==])\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

# Suite lines start in the first column and end with a dot, perhaps followed
# by a comment naming a type parameter; test lines are indented, perhaps
# followed by a comment naming the value parameter. Comments are dropped, and
# their semicolons with them, before the lines become a list.
string(REPLACE ";" "," listing "${listing}")
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(script "")
set(suite "")
set(suites 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #]+)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(whole TRUE)
    if(suite MATCHES "^DISABLED_" OR (exclude AND suite MATCHES "${exclude}"))
      set(suite "")
    elseif(alone AND suite MATCHES "${alone}")
      set(whole FALSE)
    else()
      add_entry("${folder}.${suite}" "${suite}.*")
    endif()
    math(EXPR suites "${suites} + 1")
  elseif(line MATCHES "^  ([^ #]+)" AND NOT suite STREQUAL "" AND NOT whole)
    set(test "${CMAKE_MATCH_1}")
    if(NOT test MATCHES "^DISABLED_")
      add_entry("${suite}.${test}" "${suite}.${test}")
    endif()
  endif()
endforeach()
if(suites EQUAL 0)
  message(FATAL_ERROR "${program} lists no test suites")
endif()
file(WRITE "${list_file}" "${script}")
