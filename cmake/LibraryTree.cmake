# Holds the project's libraries to a tree in which each links what it calls. Configuring fails
# on a link cycle; and for every static library, a program that takes in the whole library and
# links nothing but the library's own link interface is built with the rest, so a symbol that
# none of the libraries it links defines fails the build instead of waiting for a program that
# happens to link the right things after it. The libraries of the layered folders, lowest first,
# link only their own folder's and the folders' below: the class layer (vcl/, its backends
# included) knows no animation and no application, the animation no application.
set(QUENLA_LIBRARY_LAYERS vcl animation app)

# The top folder of the source tree that LIBRARY is defined in ("vcl" for vcl/x11).
function(_quenla_library_folder library out)
  get_target_property(dir ${library} SOURCE_DIR)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${dir})
  string(REGEX REPLACE "/.*" "" folder "${relative}")
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# Fails when a library of a layered folder links a project library of a folder above its own,
# or of a folder outside the layers (the bundled pictures' assets/, tests/).
function(_quenla_check_layers library libraries)
  _quenla_library_folder(${library} folder)
  list(FIND QUENLA_LIBRARY_LAYERS "${folder}" layer)
  if(layer EQUAL -1)
    return()
  endif()
  _quenla_linked(${library} "${libraries}" linked)
  foreach(next IN LISTS linked)
    _quenla_library_folder(${next} next_folder)
    list(FIND QUENLA_LIBRARY_LAYERS "${next_folder}" next_layer)
    if(next_layer EQUAL -1 OR next_layer GREATER layer)
      list(JOIN QUENLA_LIBRARY_LAYERS "/, " layers)
      message(FATAL_ERROR "${library} (${folder}/) links ${next} (${next_folder}/): the "
                          "libraries of ${folder}/ may link only those of "
                          "${layers}/ up to ${folder}/")
    endif()
  endforeach()
endfunction()

# The static libraries named quenla_* in DIR and the folders below it.
function(_quenla_static_libraries dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(found)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" AND target MATCHES "^quenla_")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _quenla_static_libraries(${subdir} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The project libraries LIBRARY links directly.
function(_quenla_linked library libraries out)
  get_target_property(direct ${library} LINK_LIBRARIES)
  get_target_property(interface ${library} INTERFACE_LINK_LIBRARIES)
  set(linked)
  foreach(item IN LISTS direct interface)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item IN_LIST libraries)
      list(APPEND linked ${item})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES linked)
  set(${out} ${linked} PARENT_SCOPE)
endfunction()

# Depth-first walk; PATH is the chain of libraries that led to LIBRARY.
function(_quenla_walk library libraries path)
  if(library IN_LIST path)
    list(APPEND path ${library})
    list(JOIN path " -> " chain)
    message(FATAL_ERROR "The libraries link each other in a cycle: ${chain}")
  endif()
  get_property(done GLOBAL PROPERTY _QUENLA_WALKED)
  if(library IN_LIST done)
    return()
  endif()
  list(APPEND path ${library})
  _quenla_linked(${library} "${libraries}" linked)
  foreach(next IN LISTS linked)
    _quenla_walk(${next} "${libraries}" "${path}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY _QUENLA_WALKED ${library})
endfunction()

function(quenla_check_library_tree)
  _quenla_static_libraries(${PROJECT_SOURCE_DIR} libraries)
  set_property(GLOBAL PROPERTY _QUENLA_WALKED)
  foreach(library IN LISTS libraries)
    _quenla_walk(${library} "${libraries}" "")
    _quenla_check_layers(${library} "${libraries}")
  endforeach()

  set(stub ${PROJECT_BINARY_DIR}/library_links_main.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "int main() { return 0; }\n")
  foreach(library IN LISTS libraries)
    add_executable(${library}_links ${stub})
    target_link_libraries(${library}_links PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
    set_target_properties(${library}_links PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/library_links)
    if(EMSCRIPTEN)
      # The linker finds a missing symbol at any level; emcc's optimizing passes after it would
      # take seconds a program that never runs.
      target_link_options(${library}_links PRIVATE -O0)
    endif()
  endforeach()
endfunction()
