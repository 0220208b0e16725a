# The gadget image banks of the demo data set (tools/mkgadgets.cpp).
set(_gadget_outputs ${VARNOK_GAME_DIR}/Graphics/ScrnGadg.gdg ${VARNOK_GAME_DIR}/Graphics/GameGadg.gdg)
add_custom_command(OUTPUT ${_gadget_outputs}
  COMMAND mkgadgets ${VARNOK_GAME_DIR}/Graphics/ScrnGadg.gdg screens
  COMMAND mkgadgets ${VARNOK_GAME_DIR}/Graphics/GameGadg.gdg battle
  DEPENDS mkgadgets ${CMAKE_BINARY_DIR}/kit/layout.stamp
  COMMENT "Drawing the gadget image banks")
set_property(GLOBAL APPEND PROPERTY VARNOK_KIT_OUTPUTS ${_gadget_outputs})
