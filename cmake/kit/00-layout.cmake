# The game folder's fixed layout and the hand-written files under data/game/,
# copied as they stand (data/game mirrors the game folder).
set(VARNOK_REQUIRED_DIRS
  Videos LocalFX Graphics Data Data/Base Data/HELP Data/Battles Data/Ops Data/Campaign Data/Bootcamp
  Data/Camp_Ops Maps)
set(_layout_stamp ${CMAKE_BINARY_DIR}/kit/layout.stamp)
set(_dirs "")
foreach(d ${VARNOK_REQUIRED_DIRS})
  list(APPEND _dirs ${VARNOK_GAME_DIR}/${d})
endforeach()
add_custom_command(OUTPUT ${_layout_stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_dirs}
  COMMAND ${CMAKE_COMMAND} -E touch ${_layout_stamp}
  COMMENT "Laying out the game folder")
set_property(GLOBAL APPEND PROPERTY VARNOK_KIT_OUTPUTS ${_layout_stamp})

file(GLOB_RECURSE _game_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/data/game ${CMAKE_SOURCE_DIR}/data/game/*)
foreach(f ${_game_files})
  set(_out ${VARNOK_GAME_DIR}/${f})
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/game/${f} ${_out}
    DEPENDS ${CMAKE_SOURCE_DIR}/data/game/${f} ${_layout_stamp})
  set_property(GLOBAL APPEND PROPERTY VARNOK_KIT_OUTPUTS ${_out})
endforeach()
