# kestrova.exe: the program's main over kestrova_host_startup, with its resources.

enable_language(RC)
set(kestrova_resources ${CMAKE_CURRENT_LIST_DIR}/resources)
set_source_files_properties(${kestrova_resources}/kestrova.rc PROPERTIES
  OBJECT_DEPENDS "${kestrova_resources}/kestrova.manifest;${kestrova_resources}/kestrova.ico;${kestrova_build_settings_header}")

# The overlay's icons are RCDATA of the executable itself: every program that shows the overlay
# lists this .rc among its sources (resources in a static library would not be linked).
set(kestrova_overlay_icons ${CMAKE_CURRENT_LIST_DIR}/overlay/resources/overlay_icons.rc)
file(GLOB kestrova_overlay_pngs ${CMAKE_CURRENT_LIST_DIR}/overlay/resources/*.png)
set_source_files_properties(${kestrova_overlay_icons} PROPERTIES OBJECT_DEPENDS "${kestrova_overlay_pngs}")

add_executable(kestrova
  ${CMAKE_CURRENT_LIST_DIR}/startup/main.cpp
  ${kestrova_resources}/kestrova.rc
  ${kestrova_overlay_icons})
kestrova_warnings(kestrova)
# the wide entry point; the toolchain already links everything statically
target_link_options(kestrova PRIVATE -municode)
target_link_libraries(kestrova PRIVATE kestrova_host_startup kestrova_host_build_settings)
