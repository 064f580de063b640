# With globbed sources, a header added later (e.g. by a merge) must re-run moc for its target:
# the autogen step depends on a file that changes whenever the target's source list does.
function(zv_autogen_follows_sources target)
  get_target_property(srcs ${target} SOURCES)
  string(REPLACE ";" "\n" content "${srcs}")
  set(list_file ${CMAKE_BINARY_DIR}/generated/${target}_sources.txt)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${content}\n" @ONLY)
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${list_file})
endfunction()
