# Helpers for the folders of the program and the programs built on them.

set(MM_WARNINGS -Wall -Wextra)

# mm_library(<folder>): the folder as one static library of the same name, from the folder's
# sources. Its headers are included by their folder ("cycle/mouldcycle.h"): the library's include
# directory holds the folder alone (a link in the build tree), so a target sees the headers of
# exactly the libraries it links and an include past them does not compile. The folder's own
# CMakeLists.txt declares what the library links, its Qt modules among them.
function(mm_library dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER srcs EXCLUDE REGEX "/shell/main\\.cpp$")
  add_library(${dir} STATIC ${srcs})
  target_compile_options(${dir} PRIVATE ${MM_WARNINGS})
  set(inc ${CMAKE_BINARY_DIR}/include/${dir})
  file(MAKE_DIRECTORY ${inc})
  if(NOT EXISTS ${inc}/${dir})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${inc}/${dir} SYMBOLIC)
  endif()
  target_include_directories(${dir} PUBLIC ${inc})
endfunction()

# Qt classes by module, for the programs' own use of Qt (the libraries bring their own).
set(MM_QT_WIDGETS "^Q(Application|Widget|Dialog|Label|PushButton|LineEdit|ComboBox|CheckBox|AbstractButton|ListWidget|TabWidget|TableWidget|FileDialog|GridLayout|VBoxLayout|HBoxLayout|BoxLayout|ScrollArea|MessageBox|SpinBox|Slider|AbstractItemView|HeaderView|ScrollBar|StackedWidget|TreeWidget|TextEdit|PlainTextEdit|ProgressBar|MainWindow|Layout|ButtonGroup|RadioButton|GroupBox|ToolButton|Frame|SplashScreen|DateTimeEdit|DateEdit|TimeEdit|TableView|ListView|SizePolicy|Style|DesktopWidget|Menu|Action|StyleOption[A-Za-z]*|AbstractSlider|AbstractSpinBox|Splitter|FormLayout|InputDialog|ListWidgetItem|TableWidgetItem|TreeWidgetItem|tWidgets)$")
set(MM_QT_NETWORK "^Q(TcpSocket|TcpServer|UdpSocket|HostAddress|HostInfo|Network[A-Za-z]*|AbstractSocket|LocalSocket|LocalServer|Ssl[A-Za-z]*|tNetwork)$")
set(MM_QT_SQL "^Q(Sql[A-Za-z]*|tSql)$")
set(MM_QT_CONCURRENT "^Qt?Concurrent[A-Za-z]*$")
set(MM_QT_XML "^Q(Dom[A-Za-z]*|tXml)$")

# mm_links_of(<var> <file>...): what a program's sources use, read from their includes: a
# folder named in an include ("cycle/mouldcycle.h") is a library to link; a header of the
# tests (tests/<x>/y.h, tests/y.h, or one beside the including file) is read in turn; Qt
# classes included name their Qt module. The libraries and modules go to <var> in the caller.
function(mm_links_of var)
  set(todo ${ARGN})
  set(seen "")
  set(libs "")
  while(todo)
    list(POP_FRONT todo file)
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${file})
    get_filename_component(here ${file} DIRECTORY)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
      if(line MATCHES "<(Q[A-Za-z]+)>")
        set(q ${CMAKE_MATCH_1})
        foreach(m WIDGETS NETWORK SQL CONCURRENT XML)
          if(q MATCHES "${MM_QT_${m}}")
            string(TOLOWER ${m} lower)
            string(SUBSTRING ${lower} 0 1 first)
            string(TOUPPER ${first} first)
            string(SUBSTRING ${lower} 1 -1 rest)
            list(APPEND libs Qt5::${first}${rest})
          endif()
        endforeach()
        continue()
      endif()
      if(NOT line MATCHES "\"([^\"]+)\"")
        continue()
      endif()
      set(name ${CMAKE_MATCH_1})
      if(EXISTS ${here}/${name} AND NOT here MATCHES "^${CMAKE_SOURCE_DIR}/(${MM_FOLDER_REGEX})$")
        list(APPEND todo ${here}/${name})
      elseif(EXISTS ${CMAKE_SOURCE_DIR}/tests/${name})
        list(APPEND todo ${CMAKE_SOURCE_DIR}/tests/${name})
      elseif(name MATCHES "^([A-Za-z]+)/")
        set(folder ${CMAKE_MATCH_1})
        if(TARGET ${folder})
          list(APPEND libs ${folder})
        endif()
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES libs)
  set(${var} ${libs} PARENT_SCOPE)
endfunction()

# mm_program(<target> <source>): a program of the project (tool, test, benchmark) that links the
# libraries its source includes, and no others.
function(mm_program target src)
  add_executable(${target} ${src} ${ARGN})
  target_compile_options(${target} PRIVATE ${MM_WARNINGS})
  mm_links_of(libs ${src})
  target_link_libraries(${target} PRIVATE ${libs} Qt5::Core)
endfunction()
