# Runs the whole-load target over its seeds in turn, each more than once and
# after different ones, and fails unless every seed gives the same digest
# line wherever it runs: an input must not take anything from those before it.
# Called as: cmake -DTARGET=<fuzz_whole_load> -DSEEDS=<dir> -P whole_load_digests.cmake
set(order no_night_line demo_mission missing_picture_after_popup demo_mission start_popup other_tiles
          no_lodgements night_mission no_night_line demo_mission panel_art_across_loads start_popup
          other_tiles missing_picture_after_popup start_popup no_lodgements night_mission
          panel_art_across_loads demo_mission no_night_line)
set(files)
foreach(seed IN LISTS order)
  list(APPEND files "${SEEDS}/${seed}")
endforeach()
set(ENV{DUNMERE_WHOLE_LOAD_DIGESTS} 1)
execute_process(COMMAND "${TARGET}" -timeout=120 ${files}
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the target failed (${result}):\n${out}")
endif()
string(REGEX MATCHALL "whole-load digest [^\n]*" digests "${out}")
list(LENGTH order expected)
list(LENGTH digests got)
if(NOT got EQUAL expected)
  message(FATAL_ERROR "${got} digest lines for ${expected} inputs:\n${out}")
endif()
set(i 0)
foreach(seed IN LISTS order)
  list(GET digests ${i} line)
  if(DEFINED first_${seed})
    if(NOT line STREQUAL first_${seed})
      message(FATAL_ERROR "${seed} (input ${i}) gave \"${line}\"; first it gave \"${first_${seed}}\"")
    endif()
  else()
    set(first_${seed} "${line}")
  endif()
  math(EXPR i "${i} + 1")
endforeach()
message(STATUS "${expected} inputs, each seed the same wherever it ran")
