# The battle view's demo graphics (tools/mkbattlegfx.cpp): LocalFX/Effects.azp
# with the effect table FXData.fx and its picture sequences, and LocalFX/FT.azp
# with the flame jet's pictures.
set(_battlegfx_outputs ${VARNOK_GAME_DIR}/LocalFX/Effects.azp ${VARNOK_GAME_DIR}/LocalFX/FT.azp)
add_custom_command(OUTPUT ${_battlegfx_outputs}
  COMMAND mkbattlegfx ${VARNOK_GAME_DIR}
  DEPENDS mkbattlegfx ${CMAKE_BINARY_DIR}/kit/layout.stamp
  COMMENT "Drawing the battle effects")
set_property(GLOBAL APPEND PROPERTY VARNOK_KIT_OUTPUTS ${_battlegfx_outputs})
