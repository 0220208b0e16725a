# The drawing layer's generated data: the image archive and base/Uniforms.txt
# (tools/mkdrawingdata.cpp; the strategic map picture follows the demo
# StratMap.txt). The battle's sprite sets and archives and LocalFX come from
# tools/mkbattlegfx.cpp.
set(_drawing_outputs
  ${VARNOK_GAME_DIR}/Graphics/QVImages.pix
  ${VARNOK_GAME_DIR}/Data/Base/Uniforms.txt)
add_custom_command(OUTPUT ${_drawing_outputs}
  COMMAND mkdrawingdata ${VARNOK_GAME_DIR} ${CMAKE_SOURCE_DIR}/data/game/Maps/StratMap.txt
  DEPENDS mkdrawingdata ${CMAKE_BINARY_DIR}/kit/layout.stamp ${CMAKE_SOURCE_DIR}/data/game/Maps/StratMap.txt
  COMMENT "Drawing the pictures and the uniform remaps")
set_property(GLOBAL APPEND PROPERTY VARNOK_KIT_OUTPUTS ${_drawing_outputs})
