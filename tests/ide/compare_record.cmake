# A program built outside Designer carries its project's current record: what
# the program reads equals what the project's resource file holds.
execute_process(COMMAND ${PROGRAM} --record OUTPUT_VARIABLE built RESULT_VARIABLE rc1)
execute_process(COMMAND ${LXRECORD} show ${LXRES} OUTPUT_VARIABLE stored RESULT_VARIABLE rc2)
if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0)
    message(FATAL_ERROR "reading the records failed (${rc1}, ${rc2})")
endif()
if(NOT built STREQUAL stored)
    message(FATAL_ERROR "the program carries\n${built}\nbut the project holds\n${stored}")
endif()
