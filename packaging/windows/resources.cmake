# The Windows program's resources (version, icon, manifest), and the same bytes from every build:
# no link time stamp in the header, no symbols.
configure_file(${CMAKE_CURRENT_LIST_DIR}/quenla.manifest.in ${PROJECT_BINARY_DIR}/quenla.manifest
               @ONLY)
# As the licence spells them: the version resources' CompanyName and the installer's Publisher.
set(QUENLA_AUTHORS "the Quenla authors")
set(QUENLA_ICO ${PROJECT_SOURCE_DIR}/assets/icons/quenla.ico)
set(QUENLA_MANIFEST ${PROJECT_BINARY_DIR}/quenla.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/quenla.rc.in ${PROJECT_BINARY_DIR}/quenla.rc @ONLY)
target_sources(quenla PRIVATE ${PROJECT_BINARY_DIR}/quenla.rc)
set_source_files_properties(${PROJECT_BINARY_DIR}/quenla.rc PROPERTIES
                            OBJECT_DEPENDS "${QUENLA_ICO};${QUENLA_MANIFEST}")
target_include_directories(quenla PRIVATE ${PROJECT_SOURCE_DIR})
target_link_options(quenla PRIVATE -Wl,--no-insert-timestamp -s)

# The short read-me of the zip and the installer (`make dist`, `make installer`).
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${PROJECT_BINARY_DIR}/README.txt @ONLY
               NEWLINE_STYLE CRLF)

# The licence as Windows opens it on a double-click, with CRLF line ends (the zip and the
# installer). @ONLY: the licence holds no @-names, so its text passes unchanged.
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY
               NEWLINE_STYLE CRLF)
# The installer's script (`make installer`, scripts/windows-installer.sh).
configure_file(${CMAKE_CURRENT_LIST_DIR}/quenla.nsi.in ${PROJECT_BINARY_DIR}/quenla.nsi @ONLY)
# The package managers' manifests of the installer and the zip, their build's names filled in
# here; scripts/windows-manifests.py fills in the rest ({{...}}) for the file built.
foreach(manifest IN ITEMS winget/Quenla.Quenla.yaml winget/Quenla.Quenla.locale.en-US.yaml
                          winget/Quenla.Quenla.locale.fr-FR.yaml
                          winget/Quenla.Quenla.installer.yaml scoop/quenla.json)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${manifest}.in
                 ${PROJECT_BINARY_DIR}/manifest-templates/${manifest} @ONLY)
endforeach()
