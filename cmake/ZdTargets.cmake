# One interface target carries the language level, the warnings and the strict Qt macros;
# every target of the project links it.
add_library(zd_options INTERFACE)
target_compile_features(zd_options INTERFACE cxx_std_20)
target_include_directories(zd_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(zd_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Woverloaded-virtual -Wcast-qual)
# Warnings are errors for our own code; third-party headers come in as system headers.
option(ZD_WERROR "Treat warnings in the project's own code as errors" ON)
if(ZD_WERROR)
    target_compile_options(zd_options INTERFACE -Werror)
endif()
target_compile_definitions(zd_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_KEYWORDS
    QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER
    QT_NO_CAST_FROM_BYTEARRAY
    QT_STRICT_ITERATORS
    QT_DISABLE_DEPRECATED_UP_TO=0x060400)

set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_AUTOMOC OFF)

if(ZD_SANITIZE)
    target_compile_options(zd_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(zd_options INTERFACE -fsanitize=address,undefined)
endif()

find_program(ZD_CCACHE ccache)
if(ZD_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ZD_CCACHE})
endif()

# zd_library(NAME SOURCES... [QT] [LIBS ...])
# A static library of one folder. QT turns on moc for it.
function(zd_library name)
    cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC zd_options ${ARG_LIBS})
    if(ARG_QT)
        set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    endif()
endfunction()

# zd_test(NAME SOURCES... [LIBS ...] [QT])
# QT gives the test an offscreen QApplication (tests/support/QtTestMain.cpp).
# One GoogleTest executable per area, discovered by ctest when the tests run (not at build
# time, where GUI tests would have no display).
function(zd_test name)
    cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE zd_options ${ARG_LIBS} GTest::gtest GTest::gmock)
    if(ARG_QT)
        set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
        target_link_libraries(${name} PRIVATE zd_qt_test_main)
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
