execute_process(COMMAND ${PYTHON} ${DATA}/suggest_reference.py ${DATA}/scenario.json
  OUTPUT_VARIABLE computed RESULT_VARIABLE failed)
file(READ ${DATA}/scenario_expected.json kept)
if(failed OR NOT computed STREQUAL kept)
  message(FATAL_ERROR "reference picks differ from scenario_expected.json:\n${computed}")
endif()
