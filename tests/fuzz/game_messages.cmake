# libFuzzer target for the game's messages through the real dispatch of the
# game server and the game client (game_messages_fuzz.cpp). Built only with
# clang:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
#         -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIND_SANITIZE=address
#   cmake --build build/fuzz --target fuzz_game_messages
#   $PWD/build/fuzz/tests/fuzz_game_messages -max_total_time=600 $PWD/build/fuzz/game_messages_corpus \
#         $PWD/tests/fuzz/corpus/game_messages
# (absolute paths: the target moves into the run folder to find the game's data).
# The corpus in tests/fuzz/corpus/game_messages was captured from real games
# by capture_game_messages.py. ./test.sh runs it for a short while whenever
# clang is there (tests/fuzz/run_short.sh).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # The protocol, the server and the client (and the message list they feed)
  # carry the fuzzer's coverage; the rest of the game is linked as it is.
  add_executable(fuzz_game_messages
    ${CMAKE_CURRENT_LIST_DIR}/game_messages_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/Game/net/Protocol.cpp
    ${CMAKE_SOURCE_DIR}/Game/server/GameServer.cpp
    ${CMAKE_SOURCE_DIR}/Game/client/GameClient.cpp
    ${CMAKE_SOURCE_DIR}/Game/hud/MessageList.cpp)
  target_include_directories(fuzz_game_messages PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(fuzz_game_messages PRIVATE BRIND_RUN_DIR="${BRIND_RUN_DIR}")
  target_link_libraries(fuzz_game_messages PRIVATE -Wl,--start-group brind_frontend brind_game -Wl,--end-group)
  target_compile_options(fuzz_game_messages PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_game_messages PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_game_messages stage_assets)
endif()
