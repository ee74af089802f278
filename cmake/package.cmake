# The install folder as install() rules, and its package: build/Ombrix-<version>-win32.zip, which
# unpacks into one folder of that name holding the install folder's files (scripts/package).
# The development programs that are built into the install folder, beside the libraries they show
# (ombrix-*.exe), are not part of it.
set(OMBRIX_SHIPPED_MODULES Ombrix_8300 StreamClient_8200 KrCrypto KorRunTimeMergeAVI CastRelay ViewPane DomeCtlDLL
  PadInput_Reader ViewAlter KrRemoteLogQuery IA_PANEL CrashKeep KorUpdaterDll)
foreach(module ${OMBRIX_SHIPPED_MODULES})
  install(FILES $<TARGET_FILE:${module}> DESTINATION .)
endforeach()
install(FILES ${OMBRIX_INSTALL_DIR}/Wordlist_8200.xml ${OMBRIX_INSTALL_DIR}/Ombrix.ini ${OMBRIX_INSTALL_DIR}/alert.wav
  DESTINATION .)
# The protocol library, its dome list and dome files, and the PTZ panel's pictures.
install(DIRECTORY ${OMBRIX_PTZ_DIR}/ DESTINATION PTZ)
# The build keeps debugging information in its modules; the package ships them without it.
install(CODE "
  file(GLOB_RECURSE packed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.ocx\")
  foreach(module \${packed})
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug \"\${module}\" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Ombrix)
set(CPACK_PACKAGE_VENDOR "${OMBRIX_COMPANY}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME Ombrix-${PROJECT_VERSION}-win32)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
