# The sound banks of the demo data set, synthesised by tools/mksounds.
# The nation codes are those of Data/Base/Nations.txt (one voice bank each).
set(VARNOK_SOUND_NATIONS USA GER)
set(_sound_dir ${VARNOK_GAME_DIR}/LocalFX)
set(_sound_outputs ${_sound_dir}/Sound.sfx ${_sound_dir}/Music.sfx ${_sound_dir}/DefaultVox.sfx)
foreach(code ${VARNOK_SOUND_NATIONS})
  list(APPEND _sound_outputs ${_sound_dir}/${code}Vox.sfx)
endforeach()
add_custom_command(OUTPUT ${_sound_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_sound_dir}
  COMMAND mksounds ${_sound_dir} ${VARNOK_SOUND_NATIONS}
  DEPENDS mksounds
  COMMENT "Synthesising the sound banks")
set_property(GLOBAL APPEND PROPERTY VARNOK_KIT_OUTPUTS ${_sound_outputs})
