# Shared build rules: warnings, GBK literals, one static library per folder.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Program text is GBK bytes, as in the table files; sources stay UTF-8.
  set(KUV_CHARSET_FLAGS -finput-charset=UTF-8 -fexec-charset=GBK)
else()
  # clang only builds the fuzz targets; it cannot re-encode literals.
  set(KUV_CHARSET_FLAGS)
endif()
set(KUV_WARN_FLAGS -Wall -Wextra)

# KUV_TSAN: everything built with ThreadSanitizer; scripts/test runs the threaded
# test suites from such a build.
option(KUV_TSAN "Build everything with ThreadSanitizer" OFF)
if(KUV_TSAN)
  add_compile_options(-fsanitize=thread -g -O1)
  add_link_options(-fsanitize=thread)
endif()

# kuv_library(<name> SOURCES ... [LIBS ...] [PRIVATE_LIBS ...])
function(kuv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KUV_WARN_FLAGS} ${KUV_CHARSET_FLAGS})
  target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
endfunction()

# kuv_program(<name> SOURCES ... LIBS ...)
function(kuv_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KUV_WARN_FLAGS} ${KUV_CHARSET_FLAGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
endfunction()

# kuv_test(<name> SOURCES ... LIBS ...): one GoogleTest binary, its cases registered with CTest.
function(kuv_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  # Every test binary fails a test on a field name its tables lack (tests/support/UnknownFields.h).
  add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/UnknownFieldWatch.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KUV_WARN_FLAGS} ${KUV_CHARSET_FLAGS})
  target_link_libraries(${name} PRIVATE ${A_LIBS} kuv_test_support GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "KUV_SOURCE_DIR=${CMAKE_SOURCE_DIR};KUV_BINARY_DIR=${CMAKE_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# kuv_fuzzer(<name> SOURCES ... LIBS ...): a libFuzzer target (KUV_FUZZ builds only).
function(kuv_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  # scripts/fuzz runs each target from the top of the fuzz build folder.
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()

# kuv_xvfb_test(<name> <program>): the program on a virtual X display with the SDL2
# back end, when xvfb-run is there.
function(kuv_xvfb_test name program)
  find_program(KUV_XVFB_RUN xvfb-run)
  if(KUV_XVFB_RUN)
    add_test(NAME ${name} COMMAND ${KUV_XVFB_RUN} -a -s "-screen 0 1024x768x24" $<TARGET_FILE:${program}>)
    set_tests_properties(${name} PROPERTIES TIMEOUT 120 ENVIRONMENT "KUV_CONF=/dev/null;SDL_VIDEODRIVER=x11")
  endif()
endfunction()
