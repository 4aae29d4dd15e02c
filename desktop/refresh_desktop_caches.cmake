# Run at the end of `cmake --install`: rebuilds the file-type database and
# the menu's file-type table under the prefix, so that file managers know
# saved games at once. Staged installs (DESTDIR, or CPack building a package)
# are left alone: there the package manager's triggers do it on the target
# system, and a cache in the package would clash with the system's own.
# Expects KRANNOVELT_DATADIR_NAME, the data folder relative to the prefix.
if(NOT "$ENV{DESTDIR}" STREQUAL "" OR CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
  return()
endif()

set(data "${CMAKE_INSTALL_PREFIX}/${KRANNOVELT_DATADIR_NAME}")

find_program(KRANNOVELT_UPDATE_MIME update-mime-database)
if(KRANNOVELT_UPDATE_MIME)
  message(STATUS "Updating the file types in ${data}/mime")
  execute_process(COMMAND "${KRANNOVELT_UPDATE_MIME}" "${data}/mime" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(WARNING "update-mime-database failed (${rc}); saved games may not show as games")
  endif()
endif()

find_program(KRANNOVELT_UPDATE_DESKTOP update-desktop-database)
if(KRANNOVELT_UPDATE_DESKTOP)
  execute_process(COMMAND "${KRANNOVELT_UPDATE_DESKTOP}" -q "${data}/applications")
endif()

# An icon cache that is already there must learn the new icons; none is made.
set(icons "${data}/icons/hicolor")
find_program(KRANNOVELT_UPDATE_ICONS gtk-update-icon-cache)
if(KRANNOVELT_UPDATE_ICONS AND EXISTS "${icons}/icon-theme.cache")
  execute_process(COMMAND "${KRANNOVELT_UPDATE_ICONS}" -q -t -f "${icons}")
endif()
