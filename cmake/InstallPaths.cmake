# For install-time scripts: a GNUInstallDirs folder (relative to the prefix unless the user gave
# an absolute one) as the absolute path it lands at, without DESTDIR.
function(quenla_resolve out path)
  if(IS_ABSOLUTE "${path}")
    set(${out} "${path}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${path}" PARENT_SCOPE)
  endif()
endfunction()
