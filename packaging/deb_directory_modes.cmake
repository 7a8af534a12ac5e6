# Run by cpack on its staging folder before it packs (CPACK_PRE_BUILD_SCRIPTS): every directory
# rwxr-xr-x. The install makes them under the packer's umask, so a umask of 027 would pack other
# bytes, and folders the package's users could not enter.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path IN LISTS staged)
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    file(CHMOD "${path}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
