# Run by CPack on the staged files before it builds the Debian package:
# Debian keeps the commands of a package of the games section in
# /usr/games, while `cmake --install` puts them in bin/ of its prefix.
set(usr ${CPACK_TEMPORARY_DIRECTORY}/usr)
file(GLOB launchers ${usr}/bin/*)
file(MAKE_DIRECTORY ${usr}/games)
foreach(launcher ${launchers})
  get_filename_component(name ${launcher} NAME)
  file(RENAME ${launcher} ${usr}/games/${name})
endforeach()
file(REMOVE_RECURSE ${usr}/bin)
