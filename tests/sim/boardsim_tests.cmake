# Tests of the board simulator and of the board drivers' request numbers.
nrv_test(boardsim_test BOARD SOURCES boardsim_test.cpp LIBS nrv_board nrv_board_sim_state)
target_compile_definitions(boardsim_test PRIVATE BOARDSIM_BIN="${CMAKE_BINARY_DIR}/bin/boardsim")
add_dependencies(boardsim_test boardsim)
nrv_test(boardsim_requests_test SOURCES boardsim_requests_test.cpp)
