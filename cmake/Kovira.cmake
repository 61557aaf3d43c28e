# Shared build rules of the project.

set(KOVIRA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor)

# Shared libraries: linking the many test programs stays cheap, and objects that
# register themselves at start-up (procedures, forms) are never dropped.
set(CMAKE_CXX_VISIBILITY_PRESET default)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../lib")
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

set_property(GLOBAL PROPERTY KOVIRA_LIBS "")
set_property(GLOBAL PROPERTY KOVIRA_MODEL_LIBS "")
set_property(GLOBAL PROPERTY KOVIRA_UI_LIBS "")

# kovira_library(<name> SOURCES ... [DEPS ...]): one shared library of the project.
function(kovira_library name)
  cmake_parse_arguments(KL "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT KL_SOURCES)
    return() # a folder without code yet
  endif()
  add_library(${name} SHARED ${KL_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KOVIRA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${KL_DEPS})
  install(TARGETS ${name} LIBRARY DESTINATION lib)
  set_property(GLOBAL APPEND PROPERTY KOVIRA_LIBS ${name})
endfunction()

# The sources of one room of an area: every .cpp/.h under a folder of that name
# (procedures/, model/, ui/) at any depth below the area folder, so a new file needs no edit.
function(kovira_room_sources out area_dir)
  set(found "")
  foreach(room ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${area_dir}/*.cpp ${area_dir}/*.h)
    foreach(s ${srcs})
      file(RELATIVE_PATH rel ${area_dir} ${s})
      if(rel MATCHES "(^|/)${room}/")
        list(APPEND found ${s})
      endif()
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# kovira_area(<area> [MODEL_DEPS ...] [UI_DEPS ...]): the two libraries of a business area.
# kovira_<area>_model: procedures/ and model/ (Qt Core, Gui and Sql, the database layer and the
# model libraries of the areas before it). kovira_<area>_ui: ui/ (Qt Widgets), over its model.
function(kovira_area area)
  cmake_parse_arguments(KA "" "" "MODEL_DEPS;UI_DEPS" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/${area})
  get_property(models GLOBAL PROPERTY KOVIRA_MODEL_LIBS)
  get_property(uis GLOBAL PROPERTY KOVIRA_UI_LIBS)

  kovira_room_sources(model_srcs ${dir} procedures model)
  kovira_library(kovira_${area}_model SOURCES ${model_srcs}
                 DEPS ${models} kovira_database kovira_types Qt6::Core Qt6::Gui Qt6::Sql ${KA_MODEL_DEPS})
  set(own_model "")
  if(TARGET kovira_${area}_model)
    set(own_model kovira_${area}_model)
    set_property(GLOBAL APPEND PROPERTY KOVIRA_MODEL_LIBS kovira_${area}_model)
  endif()

  kovira_room_sources(ui_srcs ${dir} ui)
  kovira_library(kovira_${area}_ui SOURCES ${ui_srcs}
                 DEPS ${own_model} ${models} ${uis} Qt6::Widgets Qt6::PrintSupport ${KA_UI_DEPS})
  if(TARGET kovira_${area}_ui)
    set_property(GLOBAL APPEND PROPERTY KOVIRA_UI_LIBS kovira_${area}_ui)
  endif()

  # Nothing of an area lives outside its rooms (entry/setup programs and resources excepted).
  file(GLOB loose CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(loose)
    message(FATAL_ERROR "${area}/: source files outside procedures/, model/ and ui/: ${loose}")
  endif()
endfunction()

# The split is kept by the build: a model library may not link Qt Widgets (directly or through
# another library), and no file under model/ or procedures/ includes a ui/ header.
function(kovira_linked_closure out target)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      list(APPEND todo ${aliased})
    endif()
    get_target_property(libs ${t} INTERFACE_LINK_LIBRARIES)
    if(libs)
      list(APPEND todo ${libs})
    endif()
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(libs2 ${t} LINK_LIBRARIES)
      if(libs2)
        list(APPEND todo ${libs2})
      endif()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(kovira_check_model_libs)
  get_property(models GLOBAL PROPERTY KOVIRA_MODEL_LIBS)
  foreach(m ${models} kovira_database kovira_types)
    if(NOT TARGET ${m})
      continue()
    endif()
    kovira_linked_closure(closure ${m})
    foreach(forbidden Qt6::Widgets Qt6::PrintSupport Qt::Widgets Qt::PrintSupport)
      if(forbidden IN_LIST closure)
        message(FATAL_ERROR "model library ${m} links ${forbidden}: widgets belong in a ui library")
      endif()
    endforeach()
    get_target_property(srcs ${m} SOURCES)
    foreach(s ${srcs})
      if(NOT s MATCHES "^${PROJECT_SOURCE_DIR}/" OR NOT EXISTS ${s})
        continue() # generated sources
      endif()
      file(STRINGS ${s} incs REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]*/ui/")
      if(incs)
        message(FATAL_ERROR "model library ${m}: ${s} includes a ui/ header: ${incs}")
      endif()
    endforeach()
  endforeach()
endfunction()

# Links every library of the project, kept even when nothing names a symbol of it.
function(kovira_link_all target)
  get_property(libs GLOBAL PROPERTY KOVIRA_LIBS)
  target_link_options(${target} PRIVATE "LINKER:--no-as-needed")
  target_link_libraries(${target} PRIVATE ${libs})
endfunction()

# Links the database layer and every model library (procedures and headless models), kept
# like kovira_link_all: for programs that open no window, which then build without the
# widget code.
function(kovira_link_models target)
  get_property(models GLOBAL PROPERTY KOVIRA_MODEL_LIBS)
  target_link_options(${target} PRIVATE "LINKER:--no-as-needed")
  target_link_libraries(${target} PRIVATE kovira_types kovira_database ${models})
endfunction()
