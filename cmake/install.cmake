# `cmake --install build --prefix ROOT` lays out a ready application directory at ROOT/bin-RUV.
set(MM_APPDIR bin-RUV)
install(TARGETS mouldmon RUNTIME DESTINATION ${MM_APPDIR})
install(TARGETS sheet_writer RUNTIME DESTINATION ${MM_APPDIR}/vez_net/sheet_writer)
install(CODE "
  execute_process(COMMAND \"$<TARGET_FILE:mkappdir>\" \"\${CMAKE_INSTALL_PREFIX}/${MM_APPDIR}\"
                  RESULT_VARIABLE mm_rc)
  if(NOT mm_rc EQUAL 0)
    message(FATAL_ERROR \"mkappdir failed: \${mm_rc}\")
  endif()
")
# The monitoring relay beside the program, started by the monitoring link.
install(TARGETS relay_agent RUNTIME DESTINATION ${MM_APPDIR}/vez_net/relay_agent)
