# Installation and Debian packages: `cpack -G DEB` in the build directory makes vireon (the
# workstation program, its menu entry and default files) and vireon-admin (the administration
# tool and its manual). README.md says how to build and install them.
include(GNUInstallDirs)

set(VIREON_APP_ID dz.vireon.Vireon)
set(PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

# Debian wants the changelog and the manual pages compressed, without a time stamp or a file
# name in the archive (gzip -n), so that two builds give the same files.
set(VIREON_GZIPPED "")
foreach(source changelog vireon.1 vireon-admin.1)
  set(output ${PACKAGING_OUT}/${source}.gz)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PACKAGING_OUT}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${PACKAGING_DIR}/${source} ${output}
    DEPENDS ${PACKAGING_DIR}/${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
  list(APPEND VIREON_GZIPPED ${output})
endforeach()
add_custom_target(vireon_packaging_files ALL DEPENDS ${VIREON_GZIPPED})

# vireon
install(TARGETS vireon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT vireon)
install(FILES ${CMAKE_SOURCE_DIR}/data/ExamenClinique.txt ${CMAKE_SOURCE_DIR}/data/Vireon.ini
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vireon COMPONENT vireon)
install(FILES ${PACKAGING_DIR}/${VIREON_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT vireon)
install(FILES ${PACKAGING_DIR}/${VIREON_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT vireon)
install(FILES ${PACKAGING_DIR}/vireon.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT vireon)
install(FILES ${PACKAGING_OUT}/vireon.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT vireon)
install(FILES ${PACKAGING_DIR}/copyright ${PACKAGING_OUT}/changelog.gz
  ${PACKAGING_DIR}/README.Debian
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vireon COMPONENT vireon)

# vireon-admin. The server set-up script goes with it for the machine that serves the base.
install(TARGETS vireon-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT vireon-admin)
install(FILES ${PACKAGING_OUT}/vireon-admin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT vireon-admin)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/start-firebird.sh
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vireon-admin COMPONENT vireon-admin)
install(FILES ${PACKAGING_DIR}/copyright ${PACKAGING_OUT}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vireon-admin COMPONENT vireon-admin)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vireon)
set(CPACK_PACKAGE_VENDOR "Équipe Vireon")
set(CPACK_PACKAGE_CONTACT "Équipe Vireon <vireon@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL vireon vireon-admin)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE vireon)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS OFF)

# Each package's own control fields. Beyond the libraries that dpkg-shlibdeps finds: the
# Firebird driver of Qt (a plugin), the embedded engine for a base on this machine, the fonts
# of the printouts and Qt's own French texts.
set(CPACK_DEBIAN_VIREON_PACKAGE_NAME vireon)
set(CPACK_DEBIAN_VIREON_PACKAGE_SECTION science)
set(CPACK_DEBIAN_VIREON_PACKAGE_DEPENDS
  "libqt6sql6-ibase, fonts-liberation, fonts-noto-core, qt6-translations-l10n")
# The server on the one machine that serves the base; the keyring that keeps a remembered
# password; the administration tool where bases are made.
set(CPACK_DEBIAN_VIREON_PACKAGE_RECOMMENDS
  "firebird3.0-server, firebird3.0-server-core, gnome-keyring, vireon-admin")
set(CPACK_COMPONENT_VIREON_DESCRIPTION
  "gestion du cabinet médical
Le programme des postes d'un cabinet médical : dossiers des patients, salle
d'attente du jour, consultations avec ordonnances, analyses et rendez-vous de
suivi, facturation et règlements en dinars. Les postes partagent une base
Firebird servie par une machine du cabinet.

Ce paquet contient le programme, son entrée de menu, le lexique de la
consultation et le fichier d'articles par défaut.")

set(CPACK_DEBIAN_VIREON-ADMIN_PACKAGE_NAME vireon-admin)
set(CPACK_DEBIAN_VIREON-ADMIN_PACKAGE_SECTION admin)
# gbak and isql-fb make and check the backups; the embedded engine makes a base in a file.
set(CPACK_DEBIAN_VIREON-ADMIN_PACKAGE_DEPENDS "libqt6sql6-ibase, firebird3.0-utils")
set(CPACK_DEBIAN_VIREON-ADMIN_PACKAGE_RECOMMENDS "firebird3.0-server-core")
set(CPACK_COMPONENT_VIREON-ADMIN_DESCRIPTION
  "administration des bases du cabinet médical Vireon
L'outil en ligne de commande qui crée la base d'un cabinet Vireon, charge un
cabinet de démonstration, met à jour une base plus ancienne, la sauvegarde à
chaud avec une restauration d'essai et la restaure.")

include(CPack)
