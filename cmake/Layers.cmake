# The layer manifest: what every target of the source folders is made of and what it
# links, written once the whole tree has been configured. cmake/CheckLayers.cmake (the
# "layers" test) reads it, so the allowed includes always follow the real link graph.
#
# For each target T of a source folder the manifest sets
#   NOCTURO_LAYER_T_FOLDER   the folder that declares it, from the root ("fw/ui")
#   NOCTURO_LAYER_T_SOURCES  its .cpp and .h files, from the root
#   NOCTURO_LAYER_T_LINKS    the targets of the source folders it links directly
#   NOCTURO_LAYER_T_REACHES  the same, transitively
#   NOCTURO_LAYER_T_WIDGETS  whether QtWidgets is among everything it links, transitively
# and, for the whole tree, NOCTURO_LAYER_TARGETS, NOCTURO_FOLDERS,
# NOCTURO_WIDGET_FREE_FOLDERS, NOCTURO_LAYER_DOC and the Qt header folders
# NOCTURO_QT_WIDGETS_HEADERS and NOCTURO_QT_OTHER_HEADERS. Paths are relative to
# NOCTURO_LAYER_ROOT.

set(NOCTURO_LAYER_MANIFEST ${PROJECT_BINARY_DIR}/layers-manifest.cmake)

# Every target declared in dir and below it.
function(_nocturo_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _nocturo_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The targets a target links, as written: own targets and imported ones, with
# $<LINK_ONLY:x> unwrapped and every other generator expression or plain file left out.
function(_nocturo_direct_links target out)
  get_target_property(type ${target} TYPE)
  set(links)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(private ${target} LINK_LIBRARIES)
    if(private)
      list(APPEND links ${private})
    endif()
  endif()
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND links ${interface})
  endif()
  set(result)
  foreach(link IN LISTS links)
    if(link MATCHES "^\\$<LINK_ONLY:([^<>$]+)>$")
      set(link ${CMAKE_MATCH_1})
    endif()
    if(link MATCHES "[$<>]" OR NOT TARGET ${link})
      continue()
    endif()
    get_target_property(aliased ${link} ALIASED_TARGET)
    if(aliased)
      set(link ${aliased})
    endif()
    list(APPEND result ${link})
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(_nocturo_write_layer_manifest)
  set(root ${PROJECT_SOURCE_DIR})
  set(checked)
  foreach(folder IN LISTS NOCTURO_FOLDERS)
    if(EXISTS ${root}/${folder}/CMakeLists.txt)
      _nocturo_targets_below(${root}/${folder} targets)
      foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(STATIC|SHARED|OBJECT|INTERFACE)_LIBRARY$|^EXECUTABLE$")
          list(APPEND checked ${target})
        endif()
      endforeach()
    endif()
  endforeach()

  get_target_property(widgets Qt6::Widgets ALIASED_TARGET)
  if(NOT widgets)
    set(widgets Qt6::Widgets)
  endif()

  set(text "# Written by cmake/Layers.cmake at configure time; read by cmake/CheckLayers.cmake.\n")
  string(APPEND text "set(NOCTURO_LAYER_ROOT \"${root}\")\n")
  string(APPEND text "set(NOCTURO_LAYER_DOC \"docs/ARCHITECTURE.md\")\n")
  string(APPEND text "set(NOCTURO_FOLDERS \"${NOCTURO_FOLDERS}\")\n")
  string(APPEND text "set(NOCTURO_WIDGET_FREE_FOLDERS \"${NOCTURO_WIDGET_FREE_FOLDERS}\")\n")
  string(APPEND text "set(NOCTURO_LAYER_TARGETS \"${checked}\")\n")

  foreach(target IN LISTS checked)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${root} ${dir})
    get_target_property(sources ${target} SOURCES)
    set(files)
    foreach(source IN LISTS sources)
      if(source MATCHES "[$<>]" OR NOT source MATCHES "\\.(cpp|h)$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE)
      cmake_path(IS_PREFIX root ${source} NORMALIZE inside)
      if(inside AND EXISTS ${source})
        file(RELATIVE_PATH relative ${root} ${source})
        list(APPEND files ${relative})
      endif()
    endforeach()

    _nocturo_direct_links(${target} direct)
    set(own_links)
    foreach(link IN LISTS direct)
      if(link IN_LIST checked)
        list(APPEND own_links ${link})
      endif()
    endforeach()

    # Everything it links, transitively, own targets and imported ones alike.
    set(reached)
    set(queue ${direct})
    while(queue)
      list(POP_FRONT queue link)
      if(link IN_LIST reached)
        continue()
      endif()
      list(APPEND reached ${link})
      _nocturo_direct_links(${link} next)
      list(APPEND queue ${next})
    endwhile()
    set(reaches)
    foreach(link IN LISTS reached)
      if(link IN_LIST checked)
        list(APPEND reaches ${link})
      endif()
    endforeach()
    if(widgets IN_LIST reached)
      set(links_widgets TRUE)
    else()
      set(links_widgets FALSE)
    endif()

    string(APPEND text "set(NOCTURO_LAYER_${target}_FOLDER \"${folder}\")\n")
    string(APPEND text "set(NOCTURO_LAYER_${target}_SOURCES \"${files}\")\n")
    string(APPEND text "set(NOCTURO_LAYER_${target}_LINKS \"${own_links}\")\n")
    string(APPEND text "set(NOCTURO_LAYER_${target}_REACHES \"${reaches}\")\n")
    string(APPEND text "set(NOCTURO_LAYER_${target}_WIDGETS ${links_widgets})\n")
  endforeach()

  # The folders of the Qt headers, found from the targets' include paths.
  set(other)
  foreach(module IN ITEMS Core Gui)
    get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
    list(FILTER dirs INCLUDE REGEX "/Qt${module}$")
    list(APPEND other ${dirs})
  endforeach()
  get_target_property(dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
  list(FILTER dirs INCLUDE REGEX "/QtWidgets$")
  string(APPEND text "set(NOCTURO_QT_WIDGETS_HEADERS \"${dirs}\")\n")
  string(APPEND text "set(NOCTURO_QT_OTHER_HEADERS \"${other}\")\n")

  file(WRITE ${NOCTURO_LAYER_MANIFEST}.new "${text}")
  file(COPY_FILE ${NOCTURO_LAYER_MANIFEST}.new ${NOCTURO_LAYER_MANIFEST} ONLY_IF_DIFFERENT)
  file(REMOVE ${NOCTURO_LAYER_MANIFEST}.new)
endfunction()

# Runs when the top-level CMakeLists.txt has been read to its end, after every folder.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _nocturo_write_layer_manifest)
