# Drops from a list the files under subfolders that build their own target
# (a subfolder with a CMakeLists.txt of its own).
function(bayside_drop_sub_targets var)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  set(kept ${${var}})
  foreach(l ${lists})
    get_filename_component(d "${l}" DIRECTORY)
    string(LENGTH "${d}/" n)
    set(rest "")
    foreach(f ${kept})
      string(SUBSTRING "${f}" 0 ${n} head)
      if(NOT head STREQUAL "${d}/")
        list(APPEND rest "${f}")
      endif()
    endforeach()
    set(kept ${rest})
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# bayside_library(NAME [DEPS lib...] [PRIVATE_DEPS lib...])
# Builds every .cpp of the calling folder (recursively, less subfolders that
# build a target of their own) into one shared library. Shared, so that the
# component types a library registers from static initialisers are always
# there in every program that links it.
function(bayside_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  bayside_drop_sub_targets(srcs)
  bayside_drop_sub_targets(hdrs)
  if(NOT srcs)
    message(STATUS "${name}: no sources yet, skipped")
    return()
  endif()
  add_library(${name} SHARED ${srcs} ${hdrs})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# bayside_test(NAME LIBS lib...): one GoogleTest program from the calling folder's .cpp files.
function(bayside_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  bayside_drop_sub_targets(srcs)
  foreach(lib ${ARG_LIBS})
    if(NOT TARGET ${lib})
      message(STATUS "${name}: ${lib} not there yet, skipped")
      return()
    endif()
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} bayside_testing GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE BAYSIDE_DATA_DIR="${BAYSIDE_DATA_DIR}"
    BAYSIDE_BINARY_DIR="${PROJECT_BINARY_DIR}" BAYSIDE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  include(GoogleTest)
  # Tests never touch the user's own saves: the data home is a folder of the build tree.
  # Discovery runs when the tests run, so the list always matches the program.
  gtest_discover_tests(${name} WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    PROPERTIES ENVIRONMENT "BAYSIDE_DATA=${BAYSIDE_DATA_DIR};ALSOFT_DRIVERS=null;XDG_DATA_HOME=${PROJECT_BINARY_DIR}/test-home;XDG_CACHE_HOME=${PROJECT_BINARY_DIR}/test-home/cache"
    DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
    # Names come from the name generators; a parameter's value printed as bytes helps nobody.
    NO_PRETTY_VALUES)
endfunction()

# bayside_link_if_present(TARGET lib...): links the libraries that exist so far
# (facilities land one by one).
function(bayside_link_if_present target)
  if(NOT TARGET ${target})
    return()
  endif()
  foreach(lib ${ARGN})
    if(TARGET ${lib})
      target_link_libraries(${target} PUBLIC ${lib})
    endif()
  endforeach()
endfunction()

# bayside_link_game(TARGET): programs that load the game's own scenes need every
# game library whose components those scenes hold (linked even when no symbol
# is used, since the components register themselves when the library loads).
set(BAYSIDE_GAME_LIBS game_core game_core_front game_combat game_hero game_camera game_ui game_player game_player_death
    game_player_vehicles
    game_vehicles game_npc game_world game_quests game_content game_modes game_economy game_devtools)
function(bayside_link_game target)
  if(NOT TARGET ${target})
    return()
  endif()
  foreach(lib ${BAYSIDE_GAME_LIBS})
    if(TARGET ${lib})
      target_link_libraries(${target} PRIVATE ${lib})
    endif()
  endforeach()
  target_link_options(${target} PRIVATE -Wl,--no-as-needed)
endfunction()

# Fuzz targets (clang and libFuzzer) are built as the debug build is: any report
# of undefined behaviour, a float too large for its integer included, stops the
# fuzzer and fails its test instead of printing a line and going on.
set(BAYSIDE_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined,float-cast-overflow
                       -fno-sanitize-recover=undefined,float-cast-overflow)

# bayside_fuzz_target(NAME SOURCES file... [HEADERS glob...] [SEEDS folder...] SECONDS n [OPTIONS arg...])
# A libFuzzer program compiled by clang from its own sources (OPTIONS come after
# them: defines and libraries), and a test that runs it for n seconds from its
# seed folders.
function(bayside_fuzz_target name)
  cmake_parse_arguments(ARG "" "SECONDS" "SOURCES;HEADERS;SEEDS;OPTIONS" ${ARGN})
  find_program(BAYSIDE_CLANGXX NAMES clang++-14 clang++)
  if(NOT BAYSIDE_CLANGXX OR NOT BAYSIDE_TESTS)
    return()
  endif()
  set(bin "${CMAKE_CURRENT_BINARY_DIR}/${name}er")
  file(GLOB hdrs ${ARG_HEADERS})
  add_custom_command(OUTPUT "${bin}"
    COMMAND "${BAYSIDE_CLANGXX}" -std=c++20 -g -O1 ${BAYSIDE_FUZZ_FLAGS} -I "${PROJECT_SOURCE_DIR}"
            ${ARG_SOURCES} ${ARG_OPTIONS} -o "${bin}"
    DEPENDS ${ARG_SOURCES} ${hdrs}
    COMMENT "Building the ${name} target")
  add_custom_target(${name} ALL DEPENDS "${bin}")
  set(seeds "")
  foreach(s ${ARG_SEEDS})
    string(APPEND seeds " '${s}'")
  endforeach()
  add_test(NAME ${name}
    COMMAND sh -c "mkdir -p ${name}-corpus && '${bin}' -max_total_time=${ARG_SECONDS} -timeout=5 -rss_limit_mb=1024 ${name}-corpus${seeds}"
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()

# The engine sources the reader fuzz targets build on: logs, maths, objects,
# time, the data folder and the registry (with the data parse).
set(BAYSIDE_FUZZ_ENGINE_DIRS log math object time app reflect)
set(BAYSIDE_FUZZ_SPDLOG -DSPDLOG_COMPILED_LIB -DSPDLOG_FMT_EXTERNAL -lspdlog -lfmt)
