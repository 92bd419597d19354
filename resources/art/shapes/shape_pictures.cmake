# The pictures of the menus "&Liniendicke", "L&inienart" and "&Füllmuster": drawn at build time
# from pictures.txt by make_shape_pictures (a host tool), which packs each the way the program
# packs its data; they enter the resources as "PAC" resources through a generated source.
# Included by resources/CMakeLists.txt after the tool-window pictures.

add_executable(make_shape_pictures ${CMAKE_CURRENT_LIST_DIR}/make_shape_pictures.cpp)
target_link_libraries(make_shape_pictures PRIVATE quill_blocks)

set(shape_art_dir ${CMAKE_CURRENT_BINARY_DIR}/art/shapes)
file(MAKE_DIRECTORY ${shape_art_dir})
set(shape_art_rc_text "// Generated at build time: the pictures of the drawing-attribute menus.\n")
set(shape_art_packed)
foreach(name IN ITEMS LINED LINEST FILLST)
  list(APPEND shape_art_packed ${shape_art_dir}/${name}.pac)
  string(APPEND shape_art_rc_text "${name} PAC FILE \"${shape_art_dir}/${name}.pac\"\n")
endforeach()
add_custom_command(
  OUTPUT ${shape_art_packed}
  COMMAND make_shape_pictures ${CMAKE_CURRENT_LIST_DIR}/pictures.txt ${shape_art_dir}
  DEPENDS make_shape_pictures ${CMAKE_CURRENT_LIST_DIR}/pictures.txt
  COMMENT "Drawing and packing the menu pictures LINED, LINEST and FILLST"
  VERBATIM)
list(APPEND art_packed ${shape_art_packed})

set(shape_art_rc ${shape_art_dir}/shape_art.rc)
file(CONFIGURE OUTPUT ${shape_art_rc} CONTENT "${shape_art_rc_text}")
list(APPEND resource_sources ${shape_art_rc})
