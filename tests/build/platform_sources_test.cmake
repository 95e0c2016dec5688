# The choice of a platform's sources by their names (zvalue_keep_platform_sources in
# cmake/library.cmake), for each platform: cmake -P tests/build/platform_sources_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/library.cmake)

set(all src/a/plain.cpp src/a/x_posix.cpp src/a/x_windows.cpp src/a/x_web.cpp
        src/a/y_posix_windows.cpp src/a/web_page.cpp src/a/posix.cpp src/a/x_webby.cpp
        src/console/console_posix.cpp src/console/console_web.cpp)
set(expected_posix src/a/plain.cpp src/a/x_posix.cpp src/a/y_posix_windows.cpp
                   src/a/web_page.cpp src/a/posix.cpp src/a/x_webby.cpp
                   src/console/console_posix.cpp)
set(expected_windows src/a/plain.cpp src/a/x_windows.cpp src/a/y_posix_windows.cpp
                     src/a/web_page.cpp src/a/posix.cpp src/a/x_webby.cpp)
set(expected_web src/a/plain.cpp src/a/x_web.cpp src/a/web_page.cpp src/a/posix.cpp
                 src/a/x_webby.cpp src/console/console_web.cpp)
foreach(zvalue_platform posix windows web)
  set(sources ${all})
  zvalue_keep_platform_sources(sources)
  if(NOT sources STREQUAL expected_${zvalue_platform})
    message(FATAL_ERROR "${zvalue_platform}: kept ${sources}\nexpected ${expected_${zvalue_platform}}")
  endif()
  message(STATUS "${zvalue_platform}: ${sources}")
endforeach()
