# The pictures of the tool windows: each text pixmap here becomes a bitmap (pixmap_to_dib, a
# host tool), is packed by quilltool as the program packs its data, and enters the resources
# as a "PAC" resource through a generated source. Included by resources/CMakeLists.txt, which
# compiles the generated source with the others.

add_executable(pixmap_to_dib ${CMAKE_CURRENT_LIST_DIR}/pixmap_to_dib.cpp)

# Resource name and pixmap of every picture.
set(art_pictures
  "WerkBmp toolbox.pix"
  "infBmp info.pix"
  "ColorBmp colours.pix")

set(art_dir ${CMAKE_CURRENT_BINARY_DIR}/art)
file(MAKE_DIRECTORY ${art_dir})
set(art_rc_text "// Generated at build time: the packed pictures of the tool windows.\n")
set(art_packed)
foreach(entry IN LISTS art_pictures)
  separate_arguments(parts UNIX_COMMAND "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 pixmap)
  set(source ${CMAKE_CURRENT_LIST_DIR}/${pixmap})
  set(dib ${art_dir}/${name}.dib)
  set(packed ${art_dir}/${name}.pac)
  add_custom_command(
    OUTPUT ${packed}
    COMMAND pixmap_to_dib ${source} ${dib}
    COMMAND quilltool pack ${dib} ${packed}
    DEPENDS pixmap_to_dib quilltool ${source}
    COMMENT "Drawing and packing the picture ${name}"
    VERBATIM)
  list(APPEND art_packed ${packed})
  string(APPEND art_rc_text "${name} PAC FILE \"${packed}\"\n")
endforeach()

set(art_rc ${art_dir}/art.rc)
file(CONFIGURE OUTPUT ${art_rc} CONTENT "${art_rc_text}")
list(APPEND resource_sources ${art_rc})
