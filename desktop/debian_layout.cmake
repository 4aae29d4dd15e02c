# Run by cpack between its staging install and the package, for what only
# the Debian package has:
# - the game's program moves from usr/bin to usr/games, where Debian keeps
#   games (the section games asks for it); the game finds its help file the
#   same way from there, both folders sit beside usr/share;
# - lintian's overrides, each with its reason, go where lintian reads them.
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${usr}/bin/krannovelt")
  message(FATAL_ERROR "the package's staging install has no ${usr}/bin/krannovelt")
endif()
file(MAKE_DIRECTORY "${usr}/games")
file(RENAME "${usr}/bin/krannovelt" "${usr}/games/krannovelt")

file(MAKE_DIRECTORY "${usr}/share/lintian/overrides")
file(COPY_FILE "${CPACK_KRANNOVELT_DESKTOP_DIR}/krannovelt.lintian-overrides"
  "${usr}/share/lintian/overrides/krannovelt")
