# The installed package: both libraries, the headers under include/marrowkit/ in their folders,
# a CMake package (find_package(Marrowkit), target Marrowkit::marrowkit) and marrowkit.pc.
include(CMakePackageConfigHelpers)

set(MK_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Marrowkit)

# The installed libraries find each other in their own folder.
set_target_properties(marrowkit PROPERTIES INSTALL_RPATH "$ORIGIN")
# A sanitized library needs its sanitizer's run-time in every program that loads it.
if(MK_SANITIZE_FLAG)
    target_compile_options(marrowkit INTERFACE "$<INSTALL_INTERFACE:${MK_SANITIZE_FLAG}>")
    target_link_options(marrowkit INTERFACE "$<INSTALL_INTERFACE:${MK_SANITIZE_FLAG}>")
endif()

install(TARGETS marrowkit orrisheap EXPORT MarrowkitTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(dir ${MK_SOURCE_DIRS})
    install(DIRECTORY ${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/marrowkit/${dir}
        FILES_MATCHING PATTERN "*.h" PATTERN "*.def")
endforeach()

install(EXPORT MarrowkitTargets NAMESPACE Marrowkit:: DESTINATION ${MK_PACKAGE_DIR})
configure_package_config_file(cmake/MarrowkitConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/MarrowkitConfig.cmake INSTALL_DESTINATION ${MK_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/MarrowkitConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/MarrowkitConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/MarrowkitConfigVersion.cmake
        DESTINATION ${MK_PACKAGE_DIR})

# marrowkit.pc names its prefix relative to its own folder, so the installed tree may move.
file(RELATIVE_PATH MK_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" MK_PC_TO_PREFIX "${MK_PC_TO_PREFIX}")
configure_file(cmake/marrowkit.pc.in ${CMAKE_CURRENT_BINARY_DIR}/marrowkit.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/marrowkit.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
