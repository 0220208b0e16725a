# The demo battle maps: mkmaps writes the tile files into the game folder's
# Maps folder; maptool loads each map and builds its line-of-sight cache.
set(_maps_dir ${VARNOK_GAME_DIR}/Maps)
set(_elements ${VARNOK_GAME_DIR}/Data/Base/elements.txt)
# The caches are measured with teams of the type tables; maptool checks the
# resource file's strings as it loads.
set(_tables ${_elements})
foreach(t weapons vehicles soldiers alsteams axsteams)
  list(APPEND _tables ${VARNOK_GAME_DIR}/Data/Base/${t}.txt)
endforeach()
set(_map_names Village Mixed Large)
set(_map_files "")
foreach(m ${_map_names})
  list(APPEND _map_files ${_maps_dir}/${m}.txt)
endforeach()
add_custom_command(OUTPUT ${_map_files}
  COMMAND mkmaps ${_maps_dir}
  DEPENDS mkmaps ${CMAKE_BINARY_DIR}/kit/layout.stamp
  COMMENT "Writing the demo battle maps")
set(_los_files "")
foreach(m ${_map_names})
  set(_los ${_maps_dir}/${m}.los)
  add_custom_command(OUTPUT ${_los}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${_los}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:maptool> ${VARNOK_GAME_DIR} ${m} --quiet
    DEPENDS maptool ${_maps_dir}/${m}.txt ${_tables} ${VARNOK_GAME_DIR}/QVResourceDLL.json
    COMMENT "Building the line-of-sight cache of ${m}")
  list(APPEND _los_files ${_los})
endforeach()
set_property(GLOBAL APPEND PROPERTY VARNOK_KIT_OUTPUTS ${_map_files} ${_los_files})
