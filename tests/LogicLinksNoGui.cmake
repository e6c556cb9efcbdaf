# Fails when a logic library links QtGui or QtWidgets. LINKS holds "target:libraries" entries.
foreach(entry IN LISTS LINKS)
  if(entry MATCHES "Qt6?::(Gui|Widgets)" OR entry MATCHES "Qt6(Gui|Widgets)")
    message(FATAL_ERROR "a logic library links a window library: ${LINKS}")
  endif()
endforeach()
message(STATUS "logic libraries: ${LINKS}")
