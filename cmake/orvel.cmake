# Each source folder gives two libraries: the logic (plain code, no widget) and
# its windows. Files named f_* (windows) and d_* (dialogs) or w_* (widget
# services) go to the windows library; everything else is logic.
function(orvel_folder_libraries folder)
  cmake_parse_arguments(ARG "" "" "LOGIC_DEPS;WIDGET_DEPS" ${ARGN})
  file(GLOB all_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  set(logic_sources "")
  set(widget_sources "")
  foreach(src IN LISTS all_sources)
    get_filename_component(name ${src} NAME)
    if(name MATCHES "^(f|d|w)_")
      list(APPEND widget_sources ${src})
    else()
      list(APPEND logic_sources ${src})
    endif()
  endforeach()
  set(logic orvel_${folder})
  set(widgets orvel_${folder}_widgets)
  add_library(${logic} STATIC ${logic_sources} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${logic} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${logic} PUBLIC Qt6::Core Qt6::Gui ZLIB::ZLIB ${ARG_LOGIC_DEPS})
  add_library(${widgets} STATIC ${widget_sources} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(${widgets} PUBLIC ${logic} Qt6::Widgets Qt6::PrintSupport ${ARG_WIDGET_DEPS})
endfunction()
