# The demo scenarios (a single battle, an operation, a campaign) in their
# scenario folders, a saved game started from each in DemoSaves/ (and, for
# the operation and the campaign, one taken after their first end of turn
# with a battle due: "River Crossing Battle", "Hollow Crossing Battle"; for the
# campaign also one at its first night turn, its soldiers holding deeds:
# "Hollow Crossing Night"), and a user
# scenario in DemoUserScenarios/. DemoSaves/ is the tools' and the tests'; a
# player's first start copies DemoSavedGames/ (the operation's and the
# campaign's saves, the start ones named "... Start"; no single battle's save,
# which the saved-game list deletes) and DemoUserScenarios/ into his Saved
# Games and User Scenarios folders. The files carry no extension: the lists
# show file names as they are.
# campaign_tool loads the demo data from the game folder, so it runs after
# every earlier kit step.
get_property(_before_scenarios GLOBAL PROPERTY VARNOK_KIT_OUTPUTS)
set(_scenario_files
  "${VARNOK_GAME_DIR}/Data/Battles/Village Skirmish"
  "${VARNOK_GAME_DIR}/Data/Ops/River Crossing"
  "${VARNOK_GAME_DIR}/Data/Campaign/Hollow Crossing"
  "${VARNOK_GAME_DIR}/DemoSaves/Village Skirmish"
  "${VARNOK_GAME_DIR}/DemoSaves/River Crossing"
  "${VARNOK_GAME_DIR}/DemoSaves/Hollow Crossing"
  "${VARNOK_GAME_DIR}/DemoSaves/River Crossing Battle"
  "${VARNOK_GAME_DIR}/DemoSaves/Hollow Crossing Battle"
  "${VARNOK_GAME_DIR}/DemoSaves/Hollow Crossing Night"
  "${VARNOK_GAME_DIR}/Data/Camp_Ops/ai-bound"
  "${VARNOK_GAME_DIR}/DemoSaves/ai-bound"
  "${VARNOK_GAME_DIR}/Data/Camp_Ops/ai-tank"
  "${VARNOK_GAME_DIR}/DemoSaves/ai-tank"
  "${VARNOK_GAME_DIR}/Data/Camp_Ops/ai-firefight"
  "${VARNOK_GAME_DIR}/DemoSaves/ai-firefight"
  "${VARNOK_GAME_DIR}/Data/Camp_Ops/mine-clearing"
  "${VARNOK_GAME_DIR}/DemoSaves/mine-clearing"
  "${VARNOK_GAME_DIR}/DemoSavedGames/River Crossing Start"
  "${VARNOK_GAME_DIR}/DemoSavedGames/Hollow Crossing Start"
  "${VARNOK_GAME_DIR}/DemoSavedGames/River Crossing Battle"
  "${VARNOK_GAME_DIR}/DemoSavedGames/Hollow Crossing Battle"
  "${VARNOK_GAME_DIR}/DemoUserScenarios/Hill Patrol")
set(_scenario_home ${CMAKE_BINARY_DIR}/kit/scenario-home)
add_custom_command(OUTPUT ${_scenario_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_scenario_home}/Documents ${_scenario_home}/config
  # Game folders built before the demo files lost their extensions.
  COMMAND ${CMAKE_COMMAND} -E rm -f
          "${VARNOK_GAME_DIR}/Data/Battles/Village Skirmish.scn" "${VARNOK_GAME_DIR}/Data/Battles/Weir Skirmish.scn"
          "${VARNOK_GAME_DIR}/Data/Battles/Woodland Skirmish.scn" "${VARNOK_GAME_DIR}/Data/Ops/River Crossing.scn"
          "${VARNOK_GAME_DIR}/Data/Campaign/Hollow Crossing.scn" "${VARNOK_GAME_DIR}/Data/Camp_Ops/ai-bound.scn"
          "${VARNOK_GAME_DIR}/Data/Camp_Ops/ai-tank.scn" "${VARNOK_GAME_DIR}/Data/Camp_Ops/ai-firefight.scn"
          "${VARNOK_GAME_DIR}/DemoSaves/Village Skirmish.sav" "${VARNOK_GAME_DIR}/DemoSaves/Weir Skirmish.sav"
          "${VARNOK_GAME_DIR}/DemoSaves/Woodland Skirmish.sav" "${VARNOK_GAME_DIR}/DemoSaves/River Crossing.sav"
          "${VARNOK_GAME_DIR}/DemoSaves/Hollow Crossing.sav" "${VARNOK_GAME_DIR}/DemoSaves/ai-bound.sav"
          "${VARNOK_GAME_DIR}/DemoSaves/ai-tank.sav" "${VARNOK_GAME_DIR}/DemoSaves/ai-firefight.sav"
          "${VARNOK_GAME_DIR}/DemoUserScenarios/Hill Patrol.scn"
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 HOME=${_scenario_home}
          XDG_CONFIG_HOME=${_scenario_home}/config VARNOK_DOCUMENTS_DIR=${_scenario_home}/Documents
          SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VARNOK_HEADLESS=1
          $<TARGET_FILE:campaign_tool> scenarios ${VARNOK_GAME_DIR}
  DEPENDS campaign_tool ${_before_scenarios}
  COMMENT "Writing the demo scenarios and their saved games")
set_property(GLOBAL APPEND PROPERTY VARNOK_KIT_OUTPUTS ${_scenario_files})
