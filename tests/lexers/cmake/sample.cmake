# Build configuration of the demo project
cmake_minimum_required(VERSION 3.25)
project(Demo VERSION 1.2.3 LANGUAGES C CXX)

#[[ A bracket comment
    spanning several lines ]]
#[==[ with ]] inside ]==]

option(DEMO_TESTS "Build the tests" ON)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(SOURCES
  src/main.cpp
  src/util.cpp
  "src/with space.cpp"
)
set(MESSAGE [=[
Bracket argument: ${not_expanded} and "quotes"
]=])

find_package(Qt6 REQUIRED COMPONENTS Core Widgets)
find_package(ICU 70 REQUIRED COMPONENTS uc i18n)

function(demo_add_tool name)
  cmake_parse_arguments(ARG "" "OUTPUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(ARG_OUTPUT)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME "${ARG_OUTPUT}")
  endif()
endfunction()

macro(demo_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra
      $<$<CONFIG:Debug>:-O0 -g>)
  endif()
endmacro()

add_library(democore STATIC ${SOURCES})
target_include_directories(democore PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
demo_warnings(democore)

demo_add_tool(demo SOURCES src/app.cpp LIBS democore Qt6::Widgets OUTPUT demo-app)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
elseif(CMAKE_BUILD_TYPE STREQUAL "Debug" OR DEFINED ENV{DEMO_DEBUG})
  message(STATUS "Debug build, home is $ENV{HOME}")
endif()

foreach(lib IN ITEMS core gui net)
  string(TOUPPER ${lib} LIB_UPPER)
  list(APPEND DEMO_LIBS demo_${lib})
endforeach()

set(i 0)
while(i LESS 3)
  math(EXPR i "${i} + 1")
endwhile()

if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.28)
  block(SCOPE_FOR VARIABLES)
    set(local_only 1)
  endblock()
endif()

if(DEMO_TESTS)
  enable_testing()
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  add_executable(demo_tests ${test_sources})
  add_test(NAME demo_tests COMMAND demo_tests --gtest_brief=1)
  set_tests_properties(demo_tests PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 60)
endif()

configure_file(config.h.in ${CMAKE_BINARY_DIR}/config.h @ONLY) # uses @DEMO_VERSION@
install(TARGETS demo RUNTIME DESTINATION bin)
