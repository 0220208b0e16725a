# The resource file, merged from the fragments in data/strings/.
file(GLOB _fragments CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/strings/*.json)
list(SORT _fragments)
set(_res ${VARNOK_GAME_DIR}/QVResourceDLL.json)
add_custom_command(OUTPUT ${_res}
  COMMAND mkresource ${_res} ${_fragments}
  DEPENDS mkresource ${_fragments}
  COMMENT "Building the resource file")
set_property(GLOBAL APPEND PROPERTY VARNOK_KIT_OUTPUTS ${_res})
