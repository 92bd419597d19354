find_package(GTest REQUIRED)
include(GoogleTest)

# The leak suppressions of tests/lsan.supp as one C string (comment lines dropped).
file(STRINGS ${PROJECT_SOURCE_DIR}/tests/lsan.supp QUILL_LSAN_LINES REGEX "^leak:")
list(JOIN QUILL_LSAN_LINES "\\n" QUILL_LSAN_SUPPRESSIONS)

# quill_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One GoogleTest executable per subsystem keeps the link count low on two cores.
function(quill_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/sanitizer_defaults.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    QUILL_LSAN_SUPPRESSIONS="${QUILL_LSAN_SUPPRESSIONS}\\n"
    QUILLSET_CORPUS_DIR="${QUILLSET_CORPUS_DIR}"
    QUILLSET_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUILLSET_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()
