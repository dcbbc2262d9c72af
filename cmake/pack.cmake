# cubelune_append_pack(TARGET): once TARGET is linked, append the resource pack built from data/ and music/ to its
# file and stamp the integrity value into it. The pack's offsets are absolute, so the file must not be stripped or
# edited afterwards: that loses the pack (and fails the integrity check). Any change under data/ or music/ relinks
# the target, which rebuilds the pack.
#
# Usage (from a module's CMakeLists.txt):
#   include(${PROJECT_SOURCE_DIR}/cmake/pack.cmake)
#   cubelune_append_pack(cubelune)
function(cubelune_append_pack target)
  file(GLOB_RECURSE _cubelune_pack_files CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/data/* ${PROJECT_SOURCE_DIR}/music/*)
  if(_cubelune_pack_files)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${_cubelune_pack_files})
  endif()
  add_dependencies(${target} cubelune-pack)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND $<TARGET_FILE:cubelune-pack> --append $<TARGET_FILE:${target}> ${PROJECT_SOURCE_DIR}
    COMMAND $<TARGET_FILE:cubelune-pack> --stamp $<TARGET_FILE:${target}>
    COMMENT "Appending the resource pack to ${target} and stamping its integrity value"
    VERBATIM)
endfunction()
