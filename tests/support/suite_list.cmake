# Writes list_file: one add_test per suite that `program` lists, or one per
# test for the suites matching `alone`. Run by ctest through the include file
# dunmere_suite_tests() made; expects program, list_file, folder, exclude,
# alone, alone_lock, environment and working_directory set. An entry named in
# entry_costs.cmake gets its time there as its COST, so that ctest starts it
# early; so does every entry under the lock, listed or not. The entries of the suites matching `alone` share the resource lock
# `alone_lock`, when one is given: they run one at a time, though each may
# run beside entries of other suites.

execute_process(COMMAND "${program}" --gtest_list_tests
  WORKING_DIRECTORY "${working_directory}"
  TIMEOUT 60
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${program} --gtest_list_tests failed (${result}):\n${errors}")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/entry_costs.cmake")

# One entry; ARGN holds more properties, each name followed by its value.
function(add_entry name filter)
  set(script "${script}add_test([==[${name}]==] [==[${program}]==] [==[--gtest_filter=${filter}]==]")
  if(filter MATCHES "(^|\\.)DISABLED_")
    string(APPEND script " --gtest_also_run_disabled_tests")
  endif()
  string(APPEND script ")\n")
  string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${working_directory}]==]"
    " ENVIRONMENT [==[${environment}]==]")
  list(FIND entry_costs "${name}" at)
  if(at GREATER_EQUAL 0)
    math(EXPR at "${at} + 1")
    list(GET entry_costs ${at} cost)
    string(APPEND script " COST ${cost}")
  elseif(DEFINED unlisted_cost)
    string(APPEND script " COST ${unlisted_cost}")
  endif()
  foreach(word IN LISTS ARGN)
    string(APPEND script " [==[${word}]==]")
  endforeach()
  string(APPEND script ")\n")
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
    # A test of its own entry, which may wait on a real clock: gtest's skip
    # marks it skipped. A disabled one is listed, and reported as not run.
    set(test "${CMAKE_MATCH_1}")
    set(more SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    if(alone_lock)
      list(APPEND more RESOURCE_LOCK "${alone_lock}")
      # The entries under the lock run one after another, and together they
      # take about half of what all entries take on two cores. One that ctest
      # knows nothing of would start only after every entry with a cost,
      # when the other entries are nearly done: the last of the chain would
      # then run alone, one core idle. Listed or not, each starts early.
      set(unlisted_cost 20)
    endif()
    if(test MATCHES "^DISABLED_(.*)$")
      list(APPEND more DISABLED TRUE)
      add_entry("${suite}.${CMAKE_MATCH_1}" "${suite}.${test}" ${more})
    else()
      add_entry("${suite}.${test}" "${suite}.${test}" ${more})
    endif()
    unset(unlisted_cost)
  endif()
endforeach()
if(suites EQUAL 0)
  message(FATAL_ERROR "${program} lists no test suites")
endif()
file(WRITE "${list_file}" "${script}")
