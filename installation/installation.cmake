# Install rules of the desktop program: the executable, its menu entry, icons, AppStream
# metainfo, manual page and the package documentation. `cmake --install` into a staging folder
# is what scripts/paquet.sh turns into the Debian package; nothing here touches a user's files.
include(GNUInstallDirs)

set(RIVIRO_IDENTIFIANT com.riviro.zurovaro-privee)
set(RIVIRO_EXECUTABLE riviro_zurovaro_zeriro)
set(RIVIRO_TITRE "RIVIRO Sécurité Privée Pro")
set(RIVIRO_PAQUET riviro-zurovaro-zeriro)
string(JSON RIVIRO_MAINTENEUR GET ${RIVIRO_EDITEUR_JSON} mainteneurPaquet)
# Release date in the metainfo, manual page and changelog (SOURCE_DATE_EPOCH when set).
string(TIMESTAMP RIVIRO_DATE_VERSION "%Y-%m-%d" UTC)
string(TIMESTAMP RIVIRO_DATE_CHANGELOG "%a, %d %b %Y %H:%M:%S +0000" UTC)

set(RIVIRO_INSTALLATION_SOURCE ${CMAKE_SOURCE_DIR}/installation)
set(RIVIRO_INSTALLATION_GENERE ${CMAKE_BINARY_DIR}/installation)
configure_file(${RIVIRO_INSTALLATION_SOURCE}/com.riviro.zurovaro-privee.desktop.in
               ${RIVIRO_INSTALLATION_GENERE}/${RIVIRO_IDENTIFIANT}.desktop @ONLY)
configure_file(${RIVIRO_INSTALLATION_SOURCE}/com.riviro.zurovaro-privee.metainfo.xml.in
               ${RIVIRO_INSTALLATION_GENERE}/${RIVIRO_IDENTIFIANT}.metainfo.xml @ONLY)
configure_file(${RIVIRO_INSTALLATION_SOURCE}/riviro_zurovaro_zeriro.1.in
               ${RIVIRO_INSTALLATION_GENERE}/${RIVIRO_EXECUTABLE}.1 @ONLY)
configure_file(${RIVIRO_INSTALLATION_SOURCE}/changelog.in
               ${RIVIRO_INSTALLATION_GENERE}/changelog @ONLY)
# The package's control fields; scripts/paquet.sh adds the architecture, size and dependencies.
configure_file(${RIVIRO_INSTALLATION_SOURCE}/control.in ${RIVIRO_INSTALLATION_GENERE}/control
               @ONLY)

# Debian wants the manual page and the changelog compressed, without a timestamp (-n).
find_program(RIVIRO_GZIP gzip REQUIRED)
set(RIVIRO_COMPRESSES)
foreach(fichier ${RIVIRO_EXECUTABLE}.1 changelog)
  add_custom_command(
    OUTPUT ${RIVIRO_INSTALLATION_GENERE}/${fichier}.gz
    COMMAND ${RIVIRO_GZIP} -9nkf ${RIVIRO_INSTALLATION_GENERE}/${fichier}
    DEPENDS ${RIVIRO_INSTALLATION_GENERE}/${fichier}
    VERBATIM)
  list(APPEND RIVIRO_COMPRESSES ${RIVIRO_INSTALLATION_GENERE}/${fichier}.gz)
endforeach()

# The menu icon at the usual sizes: 256 and 512 are the PNGs the interface ships, the smaller
# ones are rendered from the same drawing, which also goes in as the scalable icon.
set(RIVIRO_ICONE_SVG ${CMAKE_SOURCE_DIR}/tools/icones/icone-application.svg)
set(RIVIRO_TAILLES_RENDUES 16 24 32 48 64 128)
find_program(RIVIRO_RSVG_CONVERT rsvg-convert)
set(RIVIRO_ICONES_RENDUES)
if(RIVIRO_RSVG_CONVERT)
  foreach(taille ${RIVIRO_TAILLES_RENDUES})
    set(png ${RIVIRO_INSTALLATION_GENERE}/icones/${taille}/${RIVIRO_IDENTIFIANT}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${RIVIRO_INSTALLATION_GENERE}/icones/${taille}
      COMMAND ${RIVIRO_RSVG_CONVERT} -w ${taille} -h ${taille} ${RIVIRO_ICONE_SVG} -o ${png}
      DEPENDS ${RIVIRO_ICONE_SVG}
      VERBATIM)
    list(APPEND RIVIRO_ICONES_RENDUES ${png})
  endforeach()
else()
  message(WARNING "rsvg-convert introuvable (paquet librsvg2-bin) : "
                  "icônes du menu en 256 et 512 pixels seulement")
endif()
add_custom_target(riviro_installation ALL DEPENDS ${RIVIRO_COMPRESSES} ${RIVIRO_ICONES_RENDUES})

install(TARGETS ${RIVIRO_EXECUTABLE} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${RIVIRO_INSTALLATION_GENERE}/${RIVIRO_IDENTIFIANT}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${RIVIRO_INSTALLATION_GENERE}/${RIVIRO_IDENTIFIANT}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${RIVIRO_INSTALLATION_GENERE}/${RIVIRO_EXECUTABLE}.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${RIVIRO_INSTALLATION_SOURCE}/copyright ${RIVIRO_INSTALLATION_GENERE}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${RIVIRO_PAQUET})

set(RIVIRO_HICOLOR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
foreach(png ${RIVIRO_ICONES_RENDUES})
  get_filename_component(dossier ${png} DIRECTORY)
  get_filename_component(taille ${dossier} NAME)
  install(FILES ${png} DESTINATION ${RIVIRO_HICOLOR}/${taille}x${taille}/apps)
endforeach()
foreach(taille 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/interface/public/icon-${taille}.png
          DESTINATION ${RIVIRO_HICOLOR}/${taille}x${taille}/apps
          RENAME ${RIVIRO_IDENTIFIANT}.png)
endforeach()
install(FILES ${RIVIRO_ICONE_SVG} DESTINATION ${RIVIRO_HICOLOR}/scalable/apps
        RENAME ${RIVIRO_IDENTIFIANT}.svg)
