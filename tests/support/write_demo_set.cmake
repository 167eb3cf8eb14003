# Runs the demo generator into FOLDER, in the tests' own environment, and
# touches STAMP when it succeeded. A failure is not the build's: the tests
# that need the set report it.
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{ASAN_OPTIONS} detect_leaks=0)
execute_process(COMMAND ${GENERATOR} ${FOLDER} RESULT_VARIABLE result OUTPUT_QUIET)
if(result EQUAL 0)
  file(TOUCH ${STAMP})
else()
  message(WARNING "the demo generator failed (${result}); the tests that need the demo data set will say so")
endif()
