# What `cmake --install` lays out under the prefix: the programs in bin/, the sample character
# (also with hands) and the starter poses in share/glilvan/ (where the programs look for them,
# beside their own bin/ folder), the man pages, the desktop entry, the icon in the hicolor
# theme's sizes and the AppStream metadata. Included at the end of the top CMakeLists.txt, when
# every program exists.
include(GNUInstallDirs)

set(GLILVAN_DATA ${CMAKE_SOURCE_DIR}/data)
set(GLILVAN_APP_ID org.glilvan.GLIlvan)
set(GLILVAN_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/glilvan)

set(glilvan_programs glilvan glilvan-replay ilvan-archive)
if(TARGET glilvan-render)
  list(APPEND glilvan_programs glilvan-render)
endif()
install(TARGETS ${glilvan_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${CMAKE_BINARY_DIR}/ilvan2.bin ${CMAKE_BINARY_DIR}/ilvan2-hands.bin DESTINATION ${GLILVAN_DATA_DESTINATION})
if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/poses)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/poses/ DESTINATION ${GLILVAN_DATA_DESTINATION}/poses
          FILES_MATCHING PATTERN "*.txt")
endif()

# Man pages and the changelog go in compressed, without a time stamp in the gzip header, as
# Debian's policy asks; gzip is part of every Debian system.
set(glilvan_compressed_files)
function(glilvan_compress source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}")
  set(glilvan_compressed_files ${glilvan_compressed_files} ${output} PARENT_SCOPE)
endfunction()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man ${CMAKE_BINARY_DIR}/doc)
foreach(program ${glilvan_programs})
  glilvan_compress(${GLILVAN_DATA}/man/${program}.1 ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/man/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
glilvan_compress(${GLILVAN_DATA}/debian/changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_target(glilvan_compressed_docs ALL DEPENDS ${glilvan_compressed_files})
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz ${GLILVAN_DATA}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/glilvan)

install(FILES ${GLILVAN_DATA}/${GLILVAN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${GLILVAN_DATA}/${GLILVAN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The PNG sizes are rendered from the SVG (rsvg-convert -w N -h N) and kept in the repository,
# so that building needs no SVG renderer.
install(FILES ${GLILVAN_DATA}/icons/${GLILVAN_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${GLILVAN_DATA}/icons/${size}x${size}/${GLILVAN_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
