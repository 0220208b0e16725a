# The gadget image banks of the demo data set (tools/mkgadgets.cpp); the
# strategic screen's map sets follow the demo StratMap.txt.
set(_gadget_outputs ${VARNOK_GAME_DIR}/Graphics/ScrnGadg.gdg ${VARNOK_GAME_DIR}/Graphics/GameGadg.gdg)
add_custom_command(OUTPUT ${_gadget_outputs}
  COMMAND mkgadgets ${VARNOK_GAME_DIR}/Graphics/ScrnGadg.gdg screens ${CMAKE_SOURCE_DIR}/data/game/Maps/StratMap.txt
  COMMAND mkgadgets ${VARNOK_GAME_DIR}/Graphics/GameGadg.gdg battle
  DEPENDS mkgadgets ${CMAKE_BINARY_DIR}/kit/layout.stamp ${CMAKE_SOURCE_DIR}/data/game/Maps/StratMap.txt
  COMMENT "Drawing the gadget image banks")
set_property(GLOBAL APPEND PROPERTY VARNOK_KIT_OUTPUTS ${_gadget_outputs})
