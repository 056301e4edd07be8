# Writes the man page with the version and the date in its title line, run
# by the build (cmake -P) so that the date follows each new commit. The date
# is SOURCE_DATE_EPOCH's when it is set, else the last commit's, else the
# page source's: never the time of the build, so that a release is the same
# every time. The file is rewritten only when it changes.
# Variables: SOURCE, OUTPUT, VERSION, SOURCE_DIR.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_program(GIT git)
  if(GIT)
    execute_process(COMMAND ${GIT} log -1 --format=%ct WORKING_DIRECTORY ${SOURCE_DIR}
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_status ERROR_QUIET)
  endif()
  if(GIT AND git_status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
  else()
    file(TIMESTAMP ${SOURCE} source_time "%s" UTC)
    set(ENV{SOURCE_DATE_EPOCH} ${source_time})
  endif()
endif()
string(TIMESTAMP DATE "%Y-%m-%d" UTC) # SOURCE_DATE_EPOCH's date
configure_file(${SOURCE} ${OUTPUT} @ONLY)
