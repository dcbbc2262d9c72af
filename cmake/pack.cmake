# cubelune_append_pack(TARGET): once TARGET is linked, move its debug information into TARGET.debug beside it
# (linked by name, so gdb and the sanitizers' symbolizer still find it), append the resource pack built from data/
# and music/ to its file and stamp the integrity value into it. Without the debug information the program file is a
# tenth of the size, and the integrity check, which reads all of it at every start, takes a tenth of the time. The pack's offsets are absolute, so the file must not be stripped or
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
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "objcopy (binutils) is needed to split the debug information off ${target}")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
            $<TARGET_FILE:${target}>
    COMMAND $<TARGET_FILE:cubelune-pack> --append $<TARGET_FILE:${target}> ${PROJECT_SOURCE_DIR}
    COMMAND $<TARGET_FILE:cubelune-pack> --stamp $<TARGET_FILE:${target}>
    COMMENT "Splitting off the debug information of ${target}, appending the resource pack, stamping the integrity value"
    VERBATIM)
endfunction()
