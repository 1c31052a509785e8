# The manual pages, from their roff sources in docs/man/ with the version
# filled in, gzipped as Debian installs them, and the bash completion of the
# command line. Both go where Debian's man and bash-completion look.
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
install(FILES packaging/charcell-cli.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME charcell-cli)
