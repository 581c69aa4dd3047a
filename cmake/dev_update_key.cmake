# Sets KELU_UPDATE_PUBKEY (a normal variable over the empty cache entry) to the public key of a
# development pair made once per build folder with minisign, unsigned by any password.
set(KELU_DEV_UPDATE_KEY_DIR ${CMAKE_BINARY_DIR}/update-key)
if(KELU_UPDATE_PUBKEY STREQUAL "")
  find_program(KELU_MINISIGN minisign)
  if(NOT KELU_MINISIGN)
    message(WARNING "minisign not found: this build has no update signing key")
  else()
    if(NOT EXISTS ${KELU_DEV_UPDATE_KEY_DIR}/dev.pub)
      file(MAKE_DIRECTORY ${KELU_DEV_UPDATE_KEY_DIR})
      execute_process(
        COMMAND ${KELU_MINISIGN} -G -W -f -p ${KELU_DEV_UPDATE_KEY_DIR}/dev.pub
                -s ${KELU_DEV_UPDATE_KEY_DIR}/dev.key
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "minisign could not make the development update key")
      endif()
    endif()
    execute_process(COMMAND base64 -w0 ${KELU_DEV_UPDATE_KEY_DIR}/dev.pub
                    OUTPUT_VARIABLE KELU_UPDATE_PUBKEY OUTPUT_STRIP_TRAILING_WHITESPACE)
    message(STATUS "Update signing: development key in ${KELU_DEV_UPDATE_KEY_DIR}")
  endif()
endif()
