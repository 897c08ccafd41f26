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
  orvel_pch(logic ${logic})
  orvel_pch(widgets ${widgets})
endfunction()

# Precompiled headers (ORVEL_PCH): most of a unit's compile time goes into
# parsing the same Qt and standard headers again. Three hosts each compile one
# header set, once per build, for the three kinds of targets that share their
# compile flags: logic (Qt Core and Gui), windows (plus Widgets and
# PrintSupport) and tests (plus GoogleTest and QTest). Every other target of a
# kind reuses its host's header, whose flags it shares. A build without the
# option (the usual developer build) still checks that each file includes what
# it uses.
set(orvel_pch_logic_headers
    <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <limits> <map>
    <memory> <optional> <string> <vector>
    <QByteArray> <QDir> <QFile> <QFileInfo> <QObject> <QPointer> <QString> <QStringList>
    <QTimer> <QColor> <QFont> <QFontMetrics> <QImage> <QPainter> <QPoint> <QRect>)
set(orvel_pch_widgets_headers ${orvel_pch_logic_headers}
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QHBoxLayout> <QLabel>
    <QLineEdit> <QListWidget> <QMenu> <QMouseEvent> <QPlainTextEdit> <QPushButton> <QScreen>
    <QTableWidget> <QToolButton> <QVBoxLayout> <QWidget>)
set(orvel_pch_tests_headers ${orvel_pch_widgets_headers} <gtest/gtest.h> <QTest>)

# orvel_pch_host(kind libraries...): the target that compiles kind's header,
# linked like the targets of that kind so that its flags are theirs.
function(orvel_pch_host kind)
  if(NOT ORVEL_PCH)
    return()
  endif()
  add_library(orvel_pch_${kind} OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(orvel_pch_${kind} PRIVATE ${ARGN})
  set_target_properties(orvel_pch_${kind} PROPERTIES AUTOMOC OFF)
  target_precompile_headers(orvel_pch_${kind} PRIVATE ${orvel_pch_${kind}_headers})
endfunction()

# orvel_pch(kind targets...): the targets reuse kind's header.
function(orvel_pch kind)
  if(NOT ORVEL_PCH)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    target_precompile_headers(${target} REUSE_FROM orvel_pch_${kind})
    # Only the window libraries have classes for moc; elsewhere the moc unit
    # is empty, and loading the header would be its whole cost.
    if(NOT kind STREQUAL "widgets")
      get_target_property(dir ${target} BINARY_DIR)
      set_source_files_properties(${dir}/${target}_autogen/mocs_compilation.cpp
                                  TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
