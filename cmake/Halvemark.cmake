# Shared build settings and helper functions of the suite.

find_program(HM_CCACHE ccache)
if(HM_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER "${HM_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${HM_CCACHE}")
endif()

# No compiled file names a folder of the build machine: the debug
# information (its compilation folder, the source folders of the batched
# sources, which include their sources by absolute path, and of the
# generated sources) and __FILE__ name the source tree as "." and the build
# tree by its place in the source tree ("./build/release"; "build" for one
# elsewhere). A program folder copied to a user's machine then carries no
# path of the machine it was built on. The compiler applies the map given
# last first (GCC; clang takes the longer prefix first), so the build tree's
# map, the one inside the source tree, follows. Both spellings of a tree
# are mapped where a symbolic link leads to it: the compiler names its
# compilation folder by its real path. With a base folder above the trees
# (ccache's base_dir) the compiler cache still serves an object compiled in
# one checkout to another, and never one compiled without the maps.
file(REAL_PATH "${CMAKE_SOURCE_DIR}" hm_real_source_dir)
file(REAL_PATH "${CMAKE_BINARY_DIR}" hm_real_binary_dir)
cmake_path(IS_PREFIX hm_real_source_dir "${hm_real_binary_dir}" NORMALIZE hm_build_inside)
if(hm_build_inside)
  file(RELATIVE_PATH hm_build_mapped "${hm_real_source_dir}" "${hm_real_binary_dir}")
  set(hm_build_mapped "./${hm_build_mapped}")
else()
  set(hm_build_mapped "build")
endif()
set(hm_source_folders "${CMAKE_SOURCE_DIR}" "${hm_real_source_dir}")
set(hm_binary_folders "${CMAKE_BINARY_DIR}" "${hm_real_binary_dir}")
list(REMOVE_DUPLICATES hm_source_folders)
list(REMOVE_DUPLICATES hm_binary_folders)
foreach(folder IN LISTS hm_source_folders)
  add_compile_options("-ffile-prefix-map=${folder}=.")
endforeach()
foreach(folder IN LISTS hm_binary_folders)
  add_compile_options("-ffile-prefix-map=${folder}=${hm_build_mapped}")
endforeach()

option(HM_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# A user's build never stops on a compiler warning; CI and developers switch
# this on (the asan and ci-release presets do).
option(HM_WERROR "Treat compiler warnings in our own code as errors" OFF)
option(HM_FUZZ "Build the fuzz targets with libFuzzer (clang only)" OFF)

# Inline variables (such as every interface's static iid) would otherwise
# become STB_GNU_UNIQUE symbols, which keep a library from ever being
# unloaded; servers must unload when they answer DllCanUnloadNow with S_OK.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fno-gnu-unique)
endif()

# Under the fuzz preset every library is instrumented for coverage, so that
# the fuzzers are guided by what happens inside the readers, not only in the
# target's own file.
if(HM_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(HM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The check for stack memory used after its function returned is off
  # unless ASAN_OPTIONS switches it on, which no run of the suite does;
  # clang still compiles every function for it. Without that code the
  # sanitizer build compiles and runs about a twentieth faster.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-fsanitize-address-use-after-return=never)
  endif()
  # The sanitizers' instrumentation makes GCC's flow analysis report
  # variables "maybe uninitialized" inside the standard library (std::regex,
  # std::function) that are not; the optimised build keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

# lld links the large test programs and libraries several times faster than
# the default linker; without it the default one serves.
find_program(HM_LLD ld.lld)
if(HM_LLD AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  add_link_options(-fuse-ld=lld)
endif()

# The program folder staged in the build tree: executables and libraries at
# its top, shipped data below system/, the user's entries below userdata/.
set(HM_STAGE_DIR "${CMAKE_BINARY_DIR}/stage")
file(MAKE_DIRECTORY "${HM_STAGE_DIR}")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${HM_STAGE_DIR}")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${HM_STAGE_DIR}")
# The program folder runs wherever it is copied: every binary finds the
# suite's libraries relative to itself ($ORIGIN), none names a folder of the
# build tree. The tests, benchmarks and tools find them in ../stage alike.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
# The tests, benchmarks and fuzz replays also load the libraries built
# elsewhere in the build tree (test servers, the staged components), and so
# do the staged programs they start: the class registry trusts the tree
# named by the environment variable HM_BUILD_TREE while the running program
# lies in it (platform/com, kBuildTreeVariable). Only those programs of the
# build tree set it (hm_build_tree_trust); no file in a program folder
# widens what a program trusts. (Older build trees left a mark file in
# their program folders: it is removed.)
file(REAL_PATH "${CMAKE_BINARY_DIR}" hm_build_tree)
foreach(folder stage tests bench fuzz tools)
  file(REMOVE "${CMAKE_BINARY_DIR}/${folder}/.hm-build-tree")
endforeach()
add_library(hm_build_tree_trust OBJECT "${CMAKE_CURRENT_LIST_DIR}/BuildTreeTrust.cpp")
target_compile_definitions(hm_build_tree_trust PRIVATE HM_BUILD_TREE="${hm_build_tree}")
set_target_properties(hm_build_tree_trust PROPERTIES POSITION_INDEPENDENT_CODE ON)

# Warnings on our own code only; errors where HM_WERROR is on.
function(hm_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(HM_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Tests assign holders to themselves on purpose.
    target_compile_options(${target} PRIVATE -Wno-self-assign-overloaded)
  endif()
endfunction()

# hm_unity(target batch): compile the target's sources in batches of `batch`
# files, one translation unit each. The model's sources instantiate the same
# object templates in every file; compiled together, each batch makes them
# once, which cuts the build's compile time to a third. The sources' own
# file-local names must then differ between the files of a target. GCC warns
# about file-local types inside the batch as if they were in a header, which
# they are not.
function(hm_unity target batch)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# Every library and test program of the suite is compiled eight sources a
# batch (hm_unity): the sources read the same Qt, GoogleTest and suite
# headers and instantiate the same templates, so a cold build takes about a
# fifth less time. HM_UNITY=OFF compiles each source alone (what the
# compiler cache serves best while one edits a few files). The sources below
# are compiled alone: each gives its file-local helpers names another file of
# its target uses too (a "Check", a "kSection" in several dialogs), or
# includes two components' interface headers that both declare a class.
option(HM_UNITY "Compile the libraries and test programs in batches of sources" ON)
set(HM_SOURCES_ALONE
  addressbook/kontakta/tests/DroppedBookTest.cpp addressbook/kontakta/ui/CMainFormDlg.cpp
  addressbook/postelle/tests/ImportTest.cpp gui/qt/src/EntryValueMerge.cpp lamello/control/CWallStructure.cpp
  lamello/control/tests/LabelPlacementTest.cpp lamello/physics/src/CDIN4108.cpp lamello/physics/src/CDrawing.cpp
  merulin/app/tests/CfgTest.cpp merulin/app/tests/DocTest.cpp merulin/app/tests/ListsTest.cpp
  merulin/app/tests/LockTest.cpp merulin/app/tests/VerdictTest.cpp merulin/pages/app/tests/WalkTest.cpp
  merulin/pages/tests/ZoomTest.cpp
  merulin/layers/src/dialogs/CCopyElementLayerDlg.cpp merulin/layers/src/dialogs/CMaterialListDlg.cpp
  merulin/layers/src/dialogs/CTextureConfigDlg.cpp merulin/layers/src/dialogs/CWallstructureLayerDlg.cpp
  merulin/layers/src/dialogs/CWallstructureNewDlg.cpp merulin/layers/src/dialogs/WallDiagram.cpp
  merulin/layers/tests/dialogs/WallDiagramProbe.cpp merulin/pages/app/tests/RoadTest.cpp
  merulin/pages/src/CTabKatalogDlg.cpp merulin/pages/src/CVokFormCompareDlg.cpp
  merulin/pages/src/CVokFormMainDlg.cpp merulin/pages/src/CZoomDlg.cpp merulin/pages/src/Catalogue.cpp
  merulin/pages/tests/MainPageTest.cpp platform/com/tests/dispatch/DispatchInvokeTest.cpp
  platform/registry/tests/RegistryTest.cpp stereon/tests/FrameTest.cpp)
list(TRANSFORM HM_SOURCES_ALONE PREPEND "${CMAKE_SOURCE_DIR}/")
function(hm_batched target)
  if(NOT HM_UNITY)
    return()
  endif()
  hm_unity(${target} 8)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(path IN_LIST HM_SOURCES_ALONE)
      set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# hm_library(name [SHARED|STATIC] SOURCES ... )
function(hm_library name kind)
  add_library(${name} ${kind} ${ARGN})
  hm_warnings(${name})
  hm_batched(${name})
endfunction()

find_package(GTest REQUIRED)
include(GoogleTest)

# Qt 6 Widgets for every window of the suite (GUI code only).
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets Test)

# hm_test_code(target [CHECKS]): the code of tests, benchmarks and fuzz
# replays. In the sanitizer build it is compiled without optimisation: the
# libraries under test keep the preset's -Og, so the tests run nearly as
# fast, and their own sources, which instantiate the servers' templates over
# again, compile in half the time. The sanitizers check -O0 code alike.
# CHECKS marks code that only checks (test programs, fuzz replays, and the
# precompiled header of the test programs): the optimised build compiles it
# at -Og, which keeps the flow analysis that GCC's warnings need but little
# else: GCC spends most of a test source's time optimising the code of its
# cases, a third less than at -O2 at -O1 and a tenth less again at -Og (up to
# two fifths for some sources). The libraries under test keep -O2.
# Benchmarks keep the build's level: they measure it.
function(hm_test_code target)
  set_target_properties(${target} PROPERTIES HM_TEST_CODE ON)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_libraries(${target} PRIVATE hm_build_tree_trust)
  endif()
  if(HM_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  elseif("CHECKS" IN_LIST ARGN AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
    target_compile_options(${target} PRIVATE -Og)
  endif()
endfunction()

# hm_unoptimised_when_sanitized(target): in the sanitizer build the target
# is compiled without optimisation. For the object servers' model code,
# which consists mostly of the object templates instantiated for each of
# its classes: clang optimises those about three times as long as it
# compiles them, while no test spends a noticeable part of its time in
# them (their tests and the program's run as fast either way). The
# sanitizers check -O0 code alike.
function(hm_unoptimised_when_sanitized target)
  if(HM_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# hm_qt_pch(target): the Qt headers every widget source includes, compiled
# once for the whole tree and shared, so that cold builds stay fast (the
# header takes about as long to make as twenty sources take to read Qt). A
# precompiled header serves only sources compiled with its own code flags,
# and none that lack a macro it was made with, so there is one for programs
# (-fPIE), one for libraries (-fPIC) and one for libraries that hide their
# symbols, each made by an otherwise empty target without macros of its own.
foreach(kind exe lib hidden test)
  add_library(hm_qt_pch_${kind} OBJECT "${CMAKE_CURRENT_LIST_DIR}/QtPch.cpp")
  target_link_libraries(hm_qt_pch_${kind} PRIVATE Qt6::Widgets)
  target_precompile_headers(hm_qt_pch_${kind} PRIVATE
    <QtCore/QObject> <QtCore/QString> <QtGui/QPainter> <QtGui/QMouseEvent> <QtGui/QKeyEvent>
    <QtWidgets/QWidget> <QtWidgets/QApplication>)
endforeach()
# Every test source includes GoogleTest, which takes a compiler about a
# second to read: the test programs' header holds it too, and the test
# programs without Qt get one of their own that holds only it. (QtTest
# cannot join them: what it includes depends on the Qt modules of each test
# program.)
add_library(hm_test_pch OBJECT "${CMAKE_CURRENT_LIST_DIR}/QtPch.cpp")
foreach(target hm_qt_pch_test hm_test_pch)
  target_link_libraries(${target} PRIVATE GTest::gtest)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(${target} PRIVATE -fPIE)
  hm_test_code(${target} CHECKS)
endforeach()
# Qt makes the code of every program that uses it position-independent
# (-fPIC after the program's -fPIE); the test programs without Qt window
# code may still use it through their libraries, so all of them are
# compiled with -fPIC, as their header is.
target_compile_options(hm_test_pch PRIVATE -fPIC)
set_target_properties(hm_qt_pch_exe PROPERTIES POSITION_INDEPENDENT_CODE OFF)
target_compile_options(hm_qt_pch_exe PRIVATE -fPIE)
set_target_properties(hm_qt_pch_hidden PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

function(hm_qt_pch target)
  get_target_property(type ${target} TYPE)
  get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
  get_target_property(test_code ${target} HM_TEST_CODE)
  if(test_code)
    set(donor hm_qt_pch_test)
  elseif(type STREQUAL "EXECUTABLE")
    set(donor hm_qt_pch_exe)
  elseif(visibility STREQUAL "hidden")
    set(donor hm_qt_pch_hidden)
  else()
    set(donor hm_qt_pch_lib)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()

# hm_test(name [QT] SOURCES... LIBS ...): one GoogleTest program per library,
# its cases run by CTest a group at a time (hm_test_groups below), each
# process with its own temporary registry, program folder and monitor
# socket (see testsupport/). With QT
# the program's main makes the QApplication first and CTest runs the cases
# on Qt's offscreen platform; LeakSanitizer takes the suppressions of
# testsupport/lsan-qt.supp (see testsupport/QtMain.cpp). XVFB is QT on a
# real X server with Mesa's software renderer (for OpenGL): every case, and
# the discovery, runs through xvfb-run on a free display with the xcb
# platform. Mesa draws in the test's own thread (LP_NUM_THREADS=0) and keeps
# no shader-cache thread: no renderer thread is still running when
# LeakSanitizer stops the process at exit, which it cannot always survive.
# TIMEOUT gives the program's cases a limit of their own in seconds, for
# the few that drive the whole program and a word processor several times
# (300 s without it): the program's watchdog stops a case that runs longer.
# hm_test_groups(target CASES n COST c TIMEOUT seconds [APART] [EXECUTOR
# ...] [ENVIRONMENT ...] [INTO folder]): after each link the program's cases
# are listed and CTest runs them in groups of at most n cases in one
# process, whole suites of fewer together unless APART, a larger one in
# parts (TestGroups.cmake), the groups of the higher cost per case first;
# TIMEOUT is that of a single case. Each group runs through hm_test_guard
# (testsupport/Guard.cpp), which fails it unless its record shows every
# case run to its end and stops a case at its limit. The cases' results and
# records go to test-results/ in the build folder, where ./test counts them.
# INTO: the groups are no tests of the build's own CTest run but of a CTest
# folder of their own (its CTestTestfile.cmake includes the groups of each
# program put there), their results in its test-results/ (the test
# machinery's probes, whose cases fail on purpose).
set(HM_TEST_GROUPS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/TestGroups.cmake")
function(hm_test_groups target)
  cmake_parse_arguments(G "APART" "CASES;COST;TIMEOUT;INTO" "EXECUTOR;ENVIRONMENT" ${ARGN})
  set(pack ON)
  if(G_APART)
    set(pack OFF)
  endif()
  if(G_INTO)
    # Each program's groups in a file of their own, which the folder's
    # CTest file includes (rewritten with every program added to it).
    set(ctest_file "${G_INTO}/${target}_groups.cmake")
    set(results_dir "${G_INTO}/test-results")
    set_property(GLOBAL APPEND PROPERTY "HM_GROUPS_INTO:${G_INTO}" "${ctest_file}")
    get_property(group_files GLOBAL PROPERTY "HM_GROUPS_INTO:${G_INTO}")
    set(content "# Written by hm_test_groups; do not edit.\n")
    foreach(file IN LISTS group_files)
      string(APPEND content "if(EXISTS \"${file}\")\n  include(\"${file}\")\nendif()\n")
    endforeach()
    file(WRITE "${G_INTO}/CTestTestfile.cmake" "${content}")
  else()
    set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake")
    set(results_dir "${CMAKE_BINARY_DIR}/test-results")
  endif()
  add_dependencies(${target} hm_test_guard)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "TEST_TARGET=${target}" -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
            -D "TEST_EXECUTOR=${G_EXECUTOR}" -D "GUARD=$<TARGET_FILE:hm_test_guard>" -D "CASES=${G_CASES}" -D "PACK=${pack}"
            -D "COST=${G_COST}" -D "TIMEOUT=${G_TIMEOUT}" -D "ENVIRONMENT=${G_ENVIRONMENT}"
            -D "RESULTS_DIR=${results_dir}" -D "CTEST_FILE=${ctest_file}" -P "${HM_TEST_GROUPS_SCRIPT}"
    BYPRODUCTS "${ctest_file}"
    VERBATIM)
  if(G_INTO)
    return()
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(WRITE "${include_file}"
    "if(EXISTS \"${ctest_file}\")\n  include(\"${ctest_file}\")\nelse()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# hm_test(name [QT|XVFB] [TIMEOUT seconds] [GROUPS_INTO folder]
# [SUITES_APART] SOURCES ... LIBS ...): a test program. XVFB: its cases need
# a display with OpenGL (a virtual X server and Mesa's software renderer
# each); QT: widgets without a display. GROUPS_INTO: its groups go to a
# CTest folder of their own (hm_test_groups' INTO). SUITES_APART: each suite
# in groups of its own (hm_test_groups' APART).
function(hm_test name)
  cmake_parse_arguments(T "QT;XVFB;SUITES_APART" "TIMEOUT;GROUPS_INTO" "SOURCES;LIBS" ${ARGN})
  set(into "")
  if(T_GROUPS_INTO)
    set(into INTO "${T_GROUPS_INTO}")
  endif()
  if(T_SUITES_APART)
    list(APPEND into APART)
  endif()
  set(timeout 300)
  if(T_TIMEOUT)
    set(timeout ${T_TIMEOUT})
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  # A test program starts once for every group of cases. Linked at a fixed
  # address it starts without the millions of load-time relocations a
  # position-independent program of this size needs (the sanitizers' data
  # points at file names and types): the largest starts in a third of the
  # time.
  target_link_options(${name} PRIVATE -no-pie)
  hm_warnings(${name})
  hm_batched(${name})
  hm_test_code(${name} CHECKS)
  if(T_XVFB)
    target_link_libraries(${name} PRIVATE ${T_LIBS} hm_testmain_qt hm_testsupport_gl GTest::gmock)
    hm_qt_pch(${name})
    # Fewer cases per process: each runs the whole program, and a group
    # should not keep a core long after the others are done.
    hm_test_groups(${name} CASES 12 COST 20 TIMEOUT ${timeout} EXECUTOR
      xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=0
      MESA_SHADER_CACHE_DISABLE=true ${into})
  elseif(T_QT)
    target_link_libraries(${name} PRIVATE ${T_LIBS} hm_testmain_qt GTest::gmock)
    hm_qt_pch(${name})
    hm_test_groups(${name} CASES 40 COST 2 TIMEOUT ${timeout} ENVIRONMENT QT_QPA_PLATFORM=offscreen ${into})
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} hm_testmain GTest::gmock)
    target_compile_options(${name} PRIVATE -fPIC)
    target_precompile_headers(${name} REUSE_FROM hm_test_pch)
    hm_test_groups(${name} CASES 40 COST 1 TIMEOUT ${timeout} ${into})
  endif()
endfunction()

# hm_idl(): the interface compiler's build step.
include(Idl)
