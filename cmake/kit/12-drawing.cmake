# The drawing layer's generated data: the image archive, the sprite sets, four
# of the battle archives and base/Uniforms.txt (tools/mkdrawingdata.cpp);
# LocalFX/FT.azp and LocalFX/Effects.azp come from tools/mkbattlegfx.cpp.
set(_drawing_outputs
  ${VARNOK_GAME_DIR}/Graphics/QVImages.pix
  ${VARNOK_GAME_DIR}/Graphics/Soldier
  ${VARNOK_GAME_DIR}/Graphics/Terrain
  ${VARNOK_GAME_DIR}/Graphics/Guns.azp
  ${VARNOK_GAME_DIR}/Graphics/Tanks.azp
  ${VARNOK_GAME_DIR}/Graphics/Shadows.azp
  ${VARNOK_GAME_DIR}/Graphics/Wrecks.azp
  ${VARNOK_GAME_DIR}/Data/Base/Uniforms.txt)
add_custom_command(OUTPUT ${_drawing_outputs}
  COMMAND mkdrawingdata ${VARNOK_GAME_DIR} ${CMAKE_SOURCE_DIR}/data/game/Data/Base/vehicles.txt
  DEPENDS mkdrawingdata ${CMAKE_SOURCE_DIR}/data/game/Data/Base/vehicles.txt ${CMAKE_BINARY_DIR}/kit/layout.stamp
  COMMENT "Drawing the pictures, sprites and archives")
set_property(GLOBAL APPEND PROPERTY VARNOK_KIT_OUTPUTS ${_drawing_outputs})
