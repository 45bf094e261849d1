# The Debian package that scripts/package makes with CPack: glilvan_VERSION_amd64.deb, laid
# out under /usr as cmake/Install.cmake says. Its dependencies are the shared libraries the
# programs link (found by dpkg-shlibdeps) and what they load at run time without linking it:
# the EGL loader and Mesa's GL, EGL and DRI drivers (SDL loads them when it makes the context)
# and the font the status text is drawn in. It recommends the X server's bitmap fonts, which
# SDL's message boxes draw their text with (Debian's policy keeps X font packages out of
# Depends).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glilvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The GLIlvan project")
set(CPACK_PACKAGE_CONTACT "The GLIlvan project <glilvan@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pose a textured 3D character")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "GLIlvan shows one textured, hierarchical character with OpenGL and lets
you pose it: pick a bone and turn it by dragging in five modes, undo and
redo, mirror the pose, see hard or soft planar shadows, a fogged wireframe
and a clip plane, save and load the pose as text and export the posed
character as glTF 2.0. It comes with a sample character, also one with
five-fingered hands, and opens rigged glTF characters of your own.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libgl1-mesa-dri, libglx-mesa0, libegl-mesa0, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xfonts-base)
include(CPack)
