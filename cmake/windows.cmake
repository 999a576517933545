# The Windows edition, cross-compiled with mingw-w64 (see scripts/windows.sh): the same core
# with the Windows platform files, a deflate document table, the executable and its tests.
# Nothing of the Linux build is needed here but its table generator (RIVIRO_GENERATEUR).

set(RIVIRO_GENERATEUR "" CACHE FILEPATH "The table generator built for the build machine")
if(NOT EXISTS "${RIVIRO_GENERATEUR}")
  message(FATAL_ERROR "RIVIRO_GENERATEUR must name riviro_generer_table of the Linux build")
endif()

# Boost.JSON header-only, from an include folder that holds only boost/ so that no header of
# the build machine's system is seen by the cross compiler.
set(RIVIRO_BOOST_SEUL ${CMAKE_BINARY_DIR}/boost-seul)
if(NOT EXISTS ${RIVIRO_BOOST_SEUL}/boost)
  file(MAKE_DIRECTORY ${RIVIRO_BOOST_SEUL})
  file(CREATE_LINK /usr/include/boost ${RIVIRO_BOOST_SEUL}/boost SYMBOLIC)
endif()

file(READ ${CMAKE_SOURCE_DIR}/editeur.json RIVIRO_EDITEUR_JSON)
string(JSON RIVIRO_DOMAINE GET ${RIVIRO_EDITEUR_JSON} domaine)
string(JSON RIVIRO_SOUS_DOMAINE GET ${RIVIRO_EDITEUR_JSON} sousDomaine)
string(JSON RIVIRO_WHATSAPP GET ${RIVIRO_EDITEUR_JSON} hoteWhatsApp)

# -O2 as in the Linux build (GCC 12's -O3 raises false -Wrestrict alarms in <string>). Static
# runtime, so that the executable needs no DLL beside it; symbols stripped.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
add_link_options(-static -static-libgcc -static-libstdc++ -s)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0A00
                        BOOST_JSON_NO_LIB BOOST_CONTAINER_NO_LIB)

# The interface's build is the Linux build's dist/ (one interface for both editions).
set(RIVIRO_TABLE_GENEREE ${CMAKE_BINARY_DIR}/genere/table_documents.cpp)
file(GLOB_RECURSE RIVIRO_FICHIERS_DIST CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/dist/*)
add_custom_command(
  OUTPUT ${RIVIRO_TABLE_GENEREE}
  COMMAND ${RIVIRO_GENERATEUR} ${CMAKE_SOURCE_DIR}/dist ${RIVIRO_TABLE_GENEREE} --deflate
  DEPENDS ${RIVIRO_GENERATEUR} ${RIVIRO_FICHIERS_DIST}
  COMMENT "Table des documents embarqués (deflate)"
  VERBATIM)
add_library(riviro_table_documents STATIC ${RIVIRO_TABLE_GENEREE})
target_include_directories(riviro_table_documents PUBLIC ${CMAKE_SOURCE_DIR}/src)

file(GLOB RIVIRO_SOURCES_NOYAU CONFIGURE_DEPENDS
  src/documents/*.cpp src/fichiers/*.cpp src/wifi/*.cpp src/plateforme/*.cpp src/main/*.cpp)
list(FILTER RIVIRO_SOURCES_NOYAU EXCLUDE REGEX "src/main/(main|shell_[a-z_]*)\\.cpp$")
list(FILTER RIVIRO_SOURCES_NOYAU EXCLUDE REGEX "src/main/[a-z_]*_windows\\.cpp$")
list(FILTER RIVIRO_SOURCES_NOYAU EXCLUDE REGEX "_(linux|xdg|posix|gio|brotli|openssl)\\.cpp$")
add_library(riviro_noyau STATIC ${RIVIRO_SOURCES_NOYAU} cmake/boost_json.cpp)
target_include_directories(riviro_noyau PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(riviro_noyau SYSTEM PUBLIC ${RIVIRO_BOOST_SEUL})
target_compile_definitions(riviro_noyau PUBLIC
  RIVIRO_DOMAINE_EDITEUR="${RIVIRO_DOMAINE}"
  RIVIRO_SOUS_DOMAINE_EDITEUR="${RIVIRO_SOUS_DOMAINE}"
  RIVIRO_HOTE_WHATSAPP="${RIVIRO_WHATSAPP}"
  RIVIRO_VERSION="${PROJECT_VERSION}")
find_package(Threads REQUIRED)
target_link_libraries(riviro_noyau PUBLIC Threads::Threads z ws2_32 bcrypt shell32 ole32 uuid advapi32)

# The program.
file(GLOB RIVIRO_SOURCES_WINDOWS CONFIGURE_DEPENDS src/main/*_windows.cpp)
if(RIVIRO_SOURCES_WINDOWS)
  configure_file(installation/windows/version.rc.in ${CMAKE_BINARY_DIR}/genere/version.rc @ONLY)
  add_executable(riviro_zurovaro_zeriro WIN32 ${RIVIRO_SOURCES_WINDOWS}
                 ${CMAKE_BINARY_DIR}/genere/version.rc)
  target_link_libraries(riviro_zurovaro_zeriro PRIVATE riviro_noyau riviro_table_documents)
  target_link_options(riviro_zurovaro_zeriro PRIVATE -municode)

  # The setup program (Debian's nsis).
  find_program(RIVIRO_MAKENSIS makensis)
  if(RIVIRO_MAKENSIS)
    set(RIVIRO_INSTALLATEUR
        ${CMAKE_BINARY_DIR}/riviro-securite-privee-pro-${PROJECT_VERSION}-installation.exe)
    add_custom_command(
      OUTPUT ${RIVIRO_INSTALLATEUR}
      COMMAND ${RIVIRO_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION}
              -DEXE=$<TARGET_FILE:riviro_zurovaro_zeriro>
              -DICONE=${CMAKE_SOURCE_DIR}/installation/windows/riviro.ico
              -DSORTIE=${RIVIRO_INSTALLATEUR}
              ${CMAKE_SOURCE_DIR}/installation/windows/installateur.nsi
      DEPENDS riviro_zurovaro_zeriro ${CMAKE_SOURCE_DIR}/installation/windows/installateur.nsi
              ${CMAKE_SOURCE_DIR}/installation/windows/riviro.ico
      COMMENT "Programme d'installation (NSIS)"
      VERBATIM)
    add_custom_target(riviro_installateur ALL DEPENDS ${RIVIRO_INSTALLATEUR})
  endif()
endif()

# A stand-in for Edge, for the browser test of the window's start under Wine.
add_executable(riviro_faux_navigateur WIN32 tools/windows/faux_navigateur.cpp)
target_link_options(riviro_faux_navigateur PRIVATE -municode)

# GoogleTest from Debian's sources, built with the cross compiler.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The host's suites that hold for both systems, and the Windows cases.
set(RIVIRO_TESTS_PORTABLES
  commandes_test connexion_test documents_test fichiers_noms_test http_test pont_local_test
  serveur_socket_test wifi_etat_test wifi_publication_test wifi_routes_test wifi_runtime_test
  wifi_snapshot_partiel_test)
set(RIVIRO_SOURCES_TESTS)
foreach(suite IN LISTS RIVIRO_TESTS_PORTABLES)
  if(EXISTS ${CMAKE_SOURCE_DIR}/tests/${suite}.cpp)
    list(APPEND RIVIRO_SOURCES_TESTS tests/${suite}.cpp)
  endif()
endforeach()
file(GLOB RIVIRO_SOURCES_TESTS_WINDOWS CONFIGURE_DEPENDS tests/windows/*.cpp)
add_executable(riviro_tests ${RIVIRO_SOURCES_TESTS} ${RIVIRO_SOURCES_TESTS_WINDOWS}
               src/main/navigateur_windows.cpp)
target_include_directories(riviro_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(riviro_tests PRIVATE riviro_noyau riviro_table_documents gtest_main)
target_compile_definitions(riviro_tests PRIVATE RIVIRO_DIST="${CMAKE_SOURCE_DIR}/dist"
  RIVIRO_DONNEES_TESTS="${CMAKE_SOURCE_DIR}/tests/donnees")
