# The uninstall of cmake --install: build/.../uninstall.cmake removes the
# files an install wrote and the folders it made, under DESTDIR as the
# install took it:
#   cmake -P BUILD/uninstall.cmake                  (the configured prefix)
#   cmake -D PREFIX=~/.local -P BUILD/uninstall.cmake
# Each install notes, in BUILD/uninstall-*.txt, which of its folders did
# not stand before it, so that an uninstall removes those and no other.
# Needs speedtest_installed_files, the files below the prefix.

set(speedtest_records ${PROJECT_BINARY_DIR}/uninstall-)

# Before the first install rule: the folders that do not stand yet. A
# manifest of an install made with sudo is root's: removed first (the
# folder is the builder's), so that CMake can write this install's.
install(CODE "
  file(REMOVE \"${PROJECT_BINARY_DIR}/install_manifest.txt\")
  set(speedtest_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(speedtest_made)
  foreach(file IN ITEMS ${speedtest_installed_files})
    get_filename_component(folder \"\${speedtest_root}/\${file}\" DIRECTORY)
    list(FIND speedtest_made \"\${folder}\" noted)
    while(NOT EXISTS \"\${folder}\" AND noted EQUAL -1)
      list(APPEND speedtest_made \"\${folder}\")
      get_filename_component(folder \"\${folder}\" DIRECTORY)
      list(FIND speedtest_made \"\${folder}\" noted)
    endwhile()
  endforeach()
")
# After the last install rule (deferred to the end of the project's
# folder): the note of this install, its folders deepest first.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL install CODE "
  string(MD5 record \"\${speedtest_root}\")
  set(record \"${speedtest_records}\${record}.txt\")
  if(EXISTS \"\${record}\") # an install before this one, into the same folder
    file(STRINGS \"\${record}\" before)
    list(APPEND speedtest_made \${before})
    list(REMOVE_DUPLICATES speedtest_made)
    file(REMOVE \"\${record}\") # perhaps root's
  endif()
  list(SORT speedtest_made ORDER DESCENDING)
  list(JOIN speedtest_made \"\\n\" folders)
  file(WRITE \"\${record}\" \"\${folders}\\n\")
")

file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/uninstall.cmake @ONLY CONTENT [=[
# Removes what cmake --install wrote under DESTDIR and PREFIX (by default
# @CMAKE_INSTALL_PREFIX@), and the folders it made.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED PREFIX)
  set(PREFIX "@CMAKE_INSTALL_PREFIX@")
endif()
string(REGEX REPLACE "^~/" "$ENV{HOME}/" PREFIX "${PREFIX}")
set(root "$ENV{DESTDIR}${PREFIX}")
foreach(file IN ITEMS @speedtest_installed_files@)
  if(EXISTS "${root}/${file}" OR IS_SYMLINK "${root}/${file}")
    file(REMOVE "${root}/${file}")
    message(STATUS "Removed: ${root}/${file}")
  else()
    message(STATUS "Not installed: ${root}/${file}")
  endif()
endforeach()
string(MD5 record "${root}")
set(record "@speedtest_records@${record}.txt")
set(made "${root}/@doc_dir@") # the package's own, whoever made it
if(EXISTS "${record}")
  file(STRINGS "${record}" made)
  list(PREPEND made "${root}/@doc_dir@")
endif()
foreach(folder IN LISTS made)
  file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    file(REMOVE_RECURSE "${folder}")
    message(STATUS "Removed: ${folder}/")
  endif()
endforeach()
file(REMOVE "${record}")
]=])
