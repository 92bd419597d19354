# The pictures of the text engine: monochrome BITMAP resources drawn from the text pixmaps
# here by pix_to_bmp (a host tool) and entered into the resources through a generated source.
# Included by resources/CMakeLists.txt after the tool-window pictures.

add_executable(pix_to_bmp ${CMAKE_CURRENT_LIST_DIR}/pix_to_bmp.cpp)

set(text_art_dir ${CMAKE_CURRENT_BINARY_DIR}/art/text)
file(MAKE_DIRECTORY ${text_art_dir})
set(text_art_rc_text "// Generated at build time: the pictures of the text engine.\n")
foreach(entry IN ITEMS "SZ show_all_symbols.pix")
  separate_arguments(parts UNIX_COMMAND "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 pixmap)
  set(source ${CMAKE_CURRENT_LIST_DIR}/${pixmap})
  set(bmp ${text_art_dir}/${name}.bmp)
  add_custom_command(
    OUTPUT ${bmp}
    COMMAND pix_to_bmp ${source} ${bmp}
    DEPENDS pix_to_bmp ${source}
    COMMENT "Drawing the picture ${name}"
    VERBATIM)
  list(APPEND art_packed ${bmp})
  string(APPEND text_art_rc_text "${name} BITMAP FILE \"${bmp}\"\n")
endforeach()

set(text_art_rc ${text_art_dir}/text_art.rc)
file(CONFIGURE OUTPUT ${text_art_rc} CONTENT "${text_art_rc_text}")
list(APPEND resource_sources ${text_art_rc})
