# The boot-camp lessons' missions and tables in Data/Bootcamp (the scripts
# boot0.txt .. boot4.txt are hand-written under data/game/ and copied by the
# layout step). campaign_tool loads the demo data from the game folder, so it
# runs after every earlier kit step.
get_property(_before_lessons GLOBAL PROPERTY VARNOK_KIT_OUTPUTS)
set(_lesson_files
  "${VARNOK_GAME_DIR}/Data/Bootcamp/bootBGs.txt"
  "${VARNOK_GAME_DIR}/Data/Bootcamp/bootFPs.txt"
  "${VARNOK_GAME_DIR}/Data/Bootcamp/bootUnitStructure.txt"
  "${VARNOK_GAME_DIR}/Data/Bootcamp/Lesson 1"
  "${VARNOK_GAME_DIR}/Data/Bootcamp/Lesson 2"
  "${VARNOK_GAME_DIR}/Data/Bootcamp/Lesson 3"
  "${VARNOK_GAME_DIR}/Data/Bootcamp/Lesson 4"
  "${VARNOK_GAME_DIR}/Data/Bootcamp/Lesson 5")
set(_lesson_home ${CMAKE_BINARY_DIR}/kit/lesson-home)
add_custom_command(OUTPUT ${_lesson_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_lesson_home}/Documents ${_lesson_home}/config
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 HOME=${_lesson_home}
          XDG_CONFIG_HOME=${_lesson_home}/config VARNOK_DOCUMENTS_DIR=${_lesson_home}/Documents
          SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VARNOK_HEADLESS=1
          $<TARGET_FILE:campaign_tool> lessons ${VARNOK_GAME_DIR}
  DEPENDS campaign_tool ${_before_lessons}
  COMMENT "Writing the boot-camp lesson missions and tables")
set_property(GLOBAL APPEND PROPERTY VARNOK_KIT_OUTPUTS ${_lesson_files})
