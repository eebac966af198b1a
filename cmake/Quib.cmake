# Helpers shared by the subsystem folders.

# quib_library(<target> [GLOB] [SOURCES ...] [LIBS ...])
# A static library of one subsystem folder. With GLOB, every .cpp of the folder (not its
# sub-folders) is a source, so adding a unit does not mean editing the list.
function(quib_library target)
  cmake_parse_arguments(Q "GLOB" "" "SOURCES;LIBS" ${ARGN})
  set(sources ${Q_SOURCES})
  if(Q_GLOB)
    file(GLOB globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(APPEND sources ${globbed})
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${Q_LIBS})
endfunction()

# quib_test(<target> [GLOB] [SOURCES ...] [LIBS ...] [ENV ...] [TIMEOUT s] [LABELS ...])
# A GoogleTest program with the shared main (Qt application object, offscreen platform,
# private program folder). Each test runs in its own process under ctest.
function(quib_test target)
  cmake_parse_arguments(Q "GLOB" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  set(sources ${Q_SOURCES})
  if(Q_GLOB)
    file(GLOB globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
    list(APPEND sources ${globbed})
  endif()
  if(NOT Q_TIMEOUT)
    set(Q_TIMEOUT 60)
  endif()
  add_executable(${target} ${sources})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${target} PRIVATE quib_test_main ${Q_LIBS})
  set(props TIMEOUT ${Q_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${Q_ENV}")
  if(Q_LABELS)
    list(APPEND props LABELS "${Q_LABELS}")
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30 PROPERTIES ${props})
endfunction()
