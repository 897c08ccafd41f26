# Rules of the source tree that no compiler checks, run by ctest:
#   cmake -DSOURCE_DIR=<repository> -P tests/source_rules.cmake
# - the wait cursor is set and restored only by waitcursor::Scope, so that no
#   early return or exception leaves the hourglass on;
# - typed whole numbers are read by entier_saisi only (a local reader turned
#   "12a" into 0);
# - a window's global pointer (`inline QPointer<T> name;` in a header) is named
#   only by its own unit, by the window that creates it, and in src/app/:
#   windows ask each other through methods and signals wired in src/app/.
file(GLOB_RECURSE sources "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/tools/*.cpp"
     "${SOURCE_DIR}/tools/*.h")
# Windows that create (and own) another window's instance and keep it in
# that window's global: "global=unit of the creator".
set(createurs
    "fenetre_legende=src/maps/f_requet"
    "dialogue_requetes_simples=src/maps/f_requet"
    "dialogue_requetes_multiples=src/maps/f_requet"
    "dialogue_tablette=src/capture/f_saisie")
set(globales "")
foreach(f IN LISTS sources)
  if(f MATCHES "\\.h$")
    file(READ "${f}" text)
    # (no ";" in the match: it would split the list)
    string(REGEX MATCHALL "inline QPointer<[A-Za-z0-9_]+> [A-Za-z0-9_]+" decl "${text}")
    file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
    string(REGEX REPLACE "\\.h$" "" unite "${rel}")
    foreach(d IN LISTS decl)
      string(REGEX REPLACE "^inline QPointer<[A-Za-z0-9_]+> ([A-Za-z0-9_]+)$" "\\1" nom "${d}")
      list(APPEND globales "${nom}=${unite}")
    endforeach()
  endif()
endforeach()

set(faults "")
foreach(f IN LISTS sources)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
  file(READ "${f}" text)
  if(NOT rel STREQUAL "src/platform/waitcursor.cpp")
    string(REGEX MATCH "(set|restore)OverrideCursor" hit "${text}")
    if(hit)
      list(APPEND faults "${rel}: ${hit} outside waitcursor::Scope")
    endif()
  endif()
  string(REGEX MATCH "[ \t]entier\\(const QString&" hit "${text}")
  if(hit)
    list(APPEND faults "${rel}: a reader of typed whole numbers of its own (use entier_saisi)")
  endif()
  if(NOT rel MATCHES "^src/app/")
    foreach(g IN LISTS globales)
      string(REGEX REPLACE "=.*$" "" nom "${g}")
      string(REGEX REPLACE "^[^=]*=" "" unite "${g}")
      # The unit's own files (f_saisie.cpp, f_saisie_enregistrement.cpp, ...).
      if(rel MATCHES "^${unite}(_[a-z_]+)?\\.(h|cpp)$")
        continue()
      endif()
      set(createur FALSE)
      foreach(c IN LISTS createurs)
        string(REGEX REPLACE "=.*$" "" cnom "${c}")
        string(REGEX REPLACE "^[^=]*=" "" cunite "${c}")
        if(cnom STREQUAL nom AND rel MATCHES "^${cunite}(_[a-z_]+)?\\.(h|cpp)$")
          set(createur TRUE)
        endif()
      endforeach()
      if(createur)
        continue()
      endif()
      if(text MATCHES "(^|[^A-Za-z0-9_])${nom}([^A-Za-z0-9_]|$)")
        list(APPEND faults "${rel}: names ${nom}, another window's global (ask it through a method or a signal wired in src/app/)")
      endif()
    endforeach()
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}")
endif()
list(LENGTH sources n)
message(STATUS "${n} source files follow the rules")
