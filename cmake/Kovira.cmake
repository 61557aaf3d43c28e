# Shared build rules of the project.

set(KOVIRA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor)

# Shared libraries: linking the many test programs stays cheap, and objects that
# register themselves at start-up (procedures, forms) are never dropped.
set(CMAKE_CXX_VISIBILITY_PRESET default)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../lib")
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

set_property(GLOBAL PROPERTY KOVIRA_LIBS "")

# kovira_library(<name> [DIRS sub ...] [DEPS ...]): a library of every .cpp/.h in the
# current folder and the listed subfolders (recursively), so adding a file needs no edit here.
function(kovira_library name)
  cmake_parse_arguments(KL "" "" "DIRS;DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(d ${KL_DIRS})
    file(GLOB_RECURSE more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h)
    list(APPEND srcs ${more})
  endforeach()
  if(NOT srcs)
    return() # a folder without code yet
  endif()
  add_library(${name} SHARED ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KOVIRA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${KL_DEPS})
  install(TARGETS ${name} LIBRARY DESTINATION lib)
  set_property(GLOBAL APPEND PROPERTY KOVIRA_LIBS ${name})
endfunction()

# Links every library of the project, kept even when nothing names a symbol of it.
function(kovira_link_all target)
  get_property(libs GLOBAL PROPERTY KOVIRA_LIBS)
  target_link_options(${target} PRIVATE "LINKER:--no-as-needed")
  target_link_libraries(${target} PRIVATE ${libs})
endfunction()
