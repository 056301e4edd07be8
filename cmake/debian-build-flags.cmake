# The flags a Debian package is built with, every hardening feature on
# (stack protector, fortified functions, read-only relocations bound at
# start), as dpkg-buildflags gives them on the building machine.
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
function(speedtest_debian_flags variable kind)
  # Run in the source folder, whose path its -ffile-prefix-map takes out.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/..
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${variable} "${flags}" PARENT_SCOPE)
endfunction()

# CMake reads no CPPFLAGS: the preprocessor's flags go with the compiler's.
speedtest_debian_flags(cppflags CPPFLAGS)
speedtest_debian_flags(cxxflags CXXFLAGS)
speedtest_debian_flags(ldflags LDFLAGS)
# No -g: the package has no debug symbols to ship, and the debug data that
# strip takes out would still mark the build ID, which would then change
# with the generator (each compiles in other folders).
string(REGEX REPLACE "(^| )-g( |$)" " " cxxflags "${cxxflags}")
set(CMAKE_CXX_FLAGS_INIT "${cppflags} ${cxxflags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${ldflags}")
