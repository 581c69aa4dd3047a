# The Windows build (cross-compiled with cmake/toolchains/mingw-w64-x86_64.cmake): the platform
# layer, the shared basics, the two stores and the command table, with their tests. The HTTP
# engine (no mingw build of libcurl here), the release download and the web view (no WebView2
# header) are not part of it; the command table answers their commands with an error instead.
# Included by the top-level CMakeLists.txt, which stops after it.

# The C runtime declares localtime_r and gmtime_r only on request.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX WIN32_LEAN_AND_MEAN
  _POSIX_THREAD_SAFE_FUNCTIONS=200112L)
# GCC 12 at -O3 reports a false overlap in std::string's operator+ (its bug 105329).
list(APPEND KELU_WARNINGS -Wno-restrict)
# Static runtime: the executables run under wine (or on a bare Windows) without the mingw DLLs.
add_link_options(-static)

# nlohmann-json is header-only; its headers are linked into a folder of their own so that the
# cross compiler never sees the build machine's other headers.
set(KELU_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
find_path(KELU_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          NO_DEFAULT_PATH REQUIRED)
file(MAKE_DIRECTORY ${KELU_HOST_HEADERS})
file(CREATE_LINK ${KELU_NLOHMANN_DIR}/nlohmann ${KELU_HOST_HEADERS}/nlohmann SYMBOLIC)

function(kelu_windows_layer name)
  cmake_parse_arguments(L "" "" "SOURCES;LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${L_SOURCES})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC src)
  target_include_directories(${name} SYSTEM PUBLIC ${KELU_HOST_HEADERS})
  target_compile_options(${name} PRIVATE ${KELU_WARNINGS})
  target_link_libraries(${name} PUBLIC ${L_LINK})
endfunction()

kelu_windows_layer(kelu_platform SOURCES src/platform/*.cpp src/platform/windows/*.cpp
  LINK advapi32 shell32 ole32 ws2_32)
kelu_windows_layer(kelu_core SOURCES src/core/*.cpp LINK kelu_platform)
kelu_windows_layer(kelu_stores SOURCES src/response_display/*.cpp src/request_log/*.cpp
  LINK kelu_core)
# The command table and the setup step, with the engine's and the download's commands answered
# by src/app/without_engine.
kelu_windows_layer(kelu_app SOURCES src/app/*.cpp src/app/without_engine/*.cpp LINK kelu_stores)

if(KELU_BUILD_TESTS)
  # GoogleTest from Debian's sources (the googletest package), built with the cross compiler.
  set(KELU_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KELU_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  # One executable, so that one wine start runs every test.
  file(GLOB KELU_WINDOWS_TEST_SOURCES CONFIGURE_DEPENDS
    tests/native/core/*.cpp tests/native/request_log/*.cpp tests/native/response_display/*.cpp
    tests/native/app/*.cpp tests/windows/*.cpp)
  add_executable(kelu_windows_tests ${KELU_WINDOWS_TEST_SOURCES})
  target_compile_options(kelu_windows_tests PRIVATE ${KELU_WARNINGS})
  target_include_directories(kelu_windows_tests PRIVATE tests/native tests/windows)
  target_compile_definitions(kelu_windows_tests PRIVATE KELU_WITHOUT_ENGINE
    KELU_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KELU_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(kelu_windows_tests PRIVATE kelu_app gtest_main)
endif()
