# One lexer golden test: dumps the tokens of DIR/sample.* with ZN_EDIT into
# OUT and compares them with DIR/expected.txt, printing a unified diff when
# they differ. Run as: cmake -DZN_EDIT=... -DDIR=... -DOUT=... -P golden_check.cmake
file(GLOB samples ${DIR}/sample.*)
list(LENGTH samples count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${DIR} must hold exactly one sample.* file (found ${count})")
endif()
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
execute_process(COMMAND ${ZN_EDIT} --dump-tokens ${samples}
  OUTPUT_FILE ${OUT} ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zn_edit --dump-tokens ${samples} failed (${status}): ${errors}")
endif()
if(NOT EXISTS ${DIR}/expected.txt)
  message(FATAL_ERROR "${DIR}/expected.txt is missing; tools/regen_golden.sh writes it")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIR}/expected.txt ${OUT} RESULT_VARIABLE differs)
if(differs)
  execute_process(COMMAND diff -u --label expected.txt --label actual ${DIR}/expected.txt ${OUT})
  message(FATAL_ERROR "the tokens of ${samples} differ from ${DIR}/expected.txt "
    "(the actual dump is ${OUT}; after reviewing, tools/regen_golden.sh updates it)")
endif()
