# The demo videos (tools/mkvideos.cpp): four short ASF files in Videos/.
set(_video_dir ${VARNOK_GAME_DIR}/Videos)
set(_video_outputs ${_video_dir}/quellmarkintro.wmv ${_video_dir}/K7Qintro.wmv ${_video_dir}/intro.wmv
  ${_video_dir}/MainScreen.wmv)
add_custom_command(OUTPUT ${_video_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_video_dir}
  COMMAND mkvideos ${_video_dir}
  DEPENDS mkvideos
  COMMENT "Encoding the demo videos")
set_property(GLOBAL APPEND PROPERTY VARNOK_KIT_OUTPUTS ${_video_outputs})
