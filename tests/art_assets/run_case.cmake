# One malformed asset: the art compiler must refuse it, write nothing, and say where.
#   cmake -DCOMPILER=... -DOUT=... -DSPRITES=... -DFONT=... [-DPICTURE="PIC_X;file"]
#         -DEXPECT=regex -P run_case.cmake
file(REMOVE ${OUT})
execute_process(COMMAND ${COMPILER} ${OUT} ${SPRITES} ${FONT} ${PICTURE}
  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "the asset was accepted")
endif()
if(EXISTS ${OUT})
  message(FATAL_ERROR "refused, but ${OUT} was written")
endif()
if(NOT err MATCHES "${EXPECT}")
  message(FATAL_ERROR "refused with\n  ${err}\nwhich does not match\n  ${EXPECT}")
endif()
