# SPEEDTST.COM for every PC from the 8088 up: bcc compiles each C source for
# the 8086 (bcc -ansi -Md, its own C dialect: const and volatile defined
# away; -C-c, the caller keeps the registers it needs across a call, which
# makes the smaller program) and assembles each as86 source, and ld86 links
# the objects in the order given into a .COM image at offset 100h, the
# start-up code first. No library and no start-up file of
# bcc's is linked: ld86 is given none, and a symbol that no source defines
# stops the link.
find_program(SPEEDTEST_BCC bcc REQUIRED)
find_program(SPEEDTEST_LD86 ld86 REQUIRED)

# Links the C sources that follow NAME (paths from the source folder, or
# whole) into NAME.COM in the build folder, with its link map NAME.map
# (ld86 -M); TARGET builds it.
function(speedtest_bcc_com target name)
  set(objects)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h)
  foreach(source IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    string(REGEX REPLACE "[/.]" "_" object ${relative})
    set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}_${object}.o)
    # The source named from the source folder: as86 takes no source path
    # longer than 64 characters, which a checkout deep in folders passes.
    add_custom_command(OUTPUT ${object}
      COMMAND ${SPEEDTEST_BCC} -ansi -Md -C-c -Dconst= -Dvolatile= -I${PROJECT_SOURCE_DIR}/src
              -c -o ${object} ${relative}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      DEPENDS ${source} ${headers}
      COMMENT "bcc ${relative}" VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set(program ${PROJECT_BINARY_DIR}/${name}.COM)
  add_custom_command(OUTPUT ${program} ${PROJECT_BINARY_DIR}/${name}.map
    COMMAND ${CMAKE_COMMAND} -DLD86=${SPEEDTEST_LD86} -DPROGRAM=${program}
            -DMAP=${PROJECT_BINARY_DIR}/${name}.map "-DOBJECTS=${objects}"
            -P ${PROJECT_SOURCE_DIR}/cmake/dos-link.cmake
    DEPENDS ${objects} ${PROJECT_SOURCE_DIR}/cmake/dos-link.cmake
    COMMENT "ld86 ${name}.COM" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${program})
  set_target_properties(${target} PROPERTIES COM_FILE ${program})
endfunction()
