# Builds the game folder: the program's resource file and the demo data set.
# Each file in cmake/kit/ adds custom commands and appends their outputs with
#   set_property(GLOBAL APPEND PROPERTY VARNOK_KIT_OUTPUTS <files>)
# Kit steps may use VARNOK_GAME_DIR (the game folder) and the tool targets.

file(GLOB VARNOK_KIT_STEPS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/kit/*.cmake)
list(SORT VARNOK_KIT_STEPS)
foreach(step ${VARNOK_KIT_STEPS})
  include(${step})
endforeach()

get_property(VARNOK_KIT_ALL GLOBAL PROPERTY VARNOK_KIT_OUTPUTS)
add_custom_target(gamedata ALL DEPENDS ${VARNOK_KIT_ALL})
