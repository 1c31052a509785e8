# The manual pages, from their roff sources in docs/man/ with the version
# filled in, gzipped as Debian installs them, and the bash completion of the
# command line, written from its tables of words and options. Both go where
# Debian's man and bash-completion look.
include(GNUInstallDirs)
find_program(GZIP gzip REQUIRED)

set(charcell_manual_pages)
foreach(page charcell.1 charcell-cli.1)
  set(roff ${CMAKE_BINARY_DIR}/man/${page})
  configure_file(docs/man/${page}.in ${roff} @ONLY)
  # gzip -n leaves out the name and the time, so that a page made again is
  # the same bytes.
  add_custom_command(OUTPUT ${roff}.gz
    COMMAND ${GZIP} -9 -n -f -k ${roff}
    DEPENDS ${roff}
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  list(APPEND charcell_manual_pages ${roff}.gz)
endforeach()
add_custom_target(charcell_manual_pages ALL DEPENDS ${charcell_manual_pages})

install(FILES ${charcell_manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

add_executable(make-bash-completion packaging/make_bash_completion.cpp)
target_link_libraries(make-bash-completion PRIVATE charcell_cli)
set(charcell_bash_completion ${CMAKE_BINARY_DIR}/charcell-cli.bash-completion)
add_custom_command(OUTPUT ${charcell_bash_completion}
  COMMAND make-bash-completion ${charcell_bash_completion}
  DEPENDS make-bash-completion
  COMMENT "Writing the bash completion of charcell-cli"
  VERBATIM)
add_custom_target(charcell_bash_completion ALL DEPENDS ${charcell_bash_completion})
install(FILES ${charcell_bash_completion}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME charcell-cli)
