# cmake -DLD86=... -DPROGRAM=NAME.COM -DMAP=NAME.map -DOBJECTS=a.o;b.o -P dos-link.cmake
# A .COM image without a header (-d), its code from offset 100h, in one
# segment (no -i: CS = DS = SS); the symbols ld86 placed go to the map.
execute_process(COMMAND ${LD86} -d -T0x100 -0 -M -o ${PROGRAM} ${OBJECTS}
  OUTPUT_FILE ${MAP} ERROR_VARIABLE errors RESULT_VARIABLE result)
file(READ ${MAP} map)
if(NOT result EQUAL 0 OR errors OR map MATCHES "undefined symbol")
  file(REMOVE ${PROGRAM})
  message(FATAL_ERROR "ld86 failed (${result}): ${errors}${map}")
endif()
