# Fails when a file of a logic layer includes a header of a layer above its
# own or beside it (docs/DESIGN.md): the link catches calls that reach up,
# this catches the inline helpers and types a link never sees.
#   cmake -DSOURCE_DIR=... -P check_layers.cmake
set(layers core capture view history computer game)
# What each layer may include besides itself.
set(allowed_core "")
set(allowed_capture core)
set(allowed_view core capture)
set(allowed_history core capture view)
set(allowed_computer core capture view)
set(allowed_game core capture view history computer)

set(failures "")
foreach(layer ${layers})
  file(GLOB files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^#include \"[a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" target "${line}")
      if(target STREQUAL layer)
        continue()
      endif()
      list(FIND allowed_${layer} ${target} found)
      if(found EQUAL -1)
        file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
        string(APPEND failures "  ${name}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "includes that reach up or across a layer:\n${failures}")
endif()
