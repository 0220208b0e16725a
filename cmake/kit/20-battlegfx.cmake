# The battle view's demo graphics (tools/mkbattlegfx.cpp): LocalFX/Effects.azp
# with the effect table FXData.fx and its picture sequences, and LocalFX/FT.azp
# with the flame jet's pictures; Data/Base/SolActn.txt, the soldier animation
# rules.
set(_battlegfx_outputs ${VARNOK_GAME_DIR}/LocalFX/Effects.azp ${VARNOK_GAME_DIR}/LocalFX/FT.azp)
# The battle's sprite sets (Graphics/Soldier, Graphics/Terrain) and vehicle
# archives, drawn with the vehicle table.
# Graphics/BRIDGES.AZP holds the demo bridge's state pictures and girders.
foreach(f Soldier Terrain Guns.azp Tanks.azp Shadows.azp Wrecks.azp BRIDGES.AZP)
  list(APPEND _battlegfx_outputs ${VARNOK_GAME_DIR}/Graphics/${f})
endforeach()
list(APPEND _battlegfx_outputs ${VARNOK_GAME_DIR}/Data/Base/SolActn.txt)
# The roofs of each demo map (Maps/<map>.rfm), drawn from the map's tile file
# and the element table's building elements.
set(_battlegfx_inputs "")
foreach(m Village Mixed Large)
  list(APPEND _battlegfx_outputs ${VARNOK_GAME_DIR}/Maps/${m}.rfm)
  list(APPEND _battlegfx_inputs ${VARNOK_GAME_DIR}/Maps/${m}.txt)
endforeach()
list(APPEND _battlegfx_inputs ${VARNOK_GAME_DIR}/Data/Base/elements.txt)
# Each demo map's pictures (Maps/<map>.bgm, .ovm, .mmm), painted from the
# map's tile file and the element table. The Large map's background is about
# 118 MB: generated here, never committed.
set(_map_pictures "")
foreach(m Village Mixed Large)
  foreach(e bgm ovm mmm)
    list(APPEND _map_pictures ${VARNOK_GAME_DIR}/Maps/${m}.${e})
  endforeach()
endforeach()
list(APPEND _battlegfx_outputs ${_map_pictures})
add_custom_command(OUTPUT ${_battlegfx_outputs}
  COMMAND mkbattlegfx ${VARNOK_GAME_DIR}
  DEPENDS mkbattlegfx ${CMAKE_BINARY_DIR}/kit/layout.stamp ${_battlegfx_inputs}
  COMMENT "Drawing the battle effects")
add_custom_command(OUTPUT ${VARNOK_GAME_DIR}/LocalFX/Effects.azp APPEND
  DEPENDS ${VARNOK_GAME_DIR}/Data/Base/vehicles.txt)
set_property(GLOBAL APPEND PROPERTY VARNOK_KIT_OUTPUTS ${_battlegfx_outputs})
