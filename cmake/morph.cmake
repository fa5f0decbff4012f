# Shared helpers for every target of the project.
include_guard(GLOBAL)

# Warnings are on for everything we write; third-party headers come in as SYSTEM.
function(morph_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${MORPH_WERROR}>:-Werror>)
endfunction()

# add_morph_test(name source... [LIBS lib...]): one GoogleTest binary, its cases discovered by CTest
# and labelled with the binary's name (ctest -L name runs the cases of one binary).
function(add_morph_test name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE MORPH_CORPUS_DIR="${MORPH_CORPUS_DIR}"
                                               MORPH_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    morph_warnings(${name})
    # The system temporary folder of the tests is the build tree's own: a start of the program removes
    # the temporary folders of its kind that no running program holds, which must never reach the
    # folders of programs or tests of another build tree.
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/test-tmp)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                                    ENVIRONMENT_MODIFICATION "TMPDIR=set:${PROJECT_BINARY_DIR}/test-tmp"
                                    LABELS ${name})
endfunction()
