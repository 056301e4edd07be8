# Run by CPack on the staged files, before it packs them.
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY})

# No symbols, no .comment (the compiler's version) and no .note section.
execute_process(
  COMMAND ${CPACK_SPEEDTEST_STRIP} --remove-section=.comment --remove-section=.note
          ${staged}${CPACK_SPEEDTEST_PROGRAM}
  COMMAND_ERROR_IS_FATAL ANY)
