# Run at every build: writes OUTPUT from TEMPLATE with the project version and the commit of
# SOURCE_DIR. configure_file leaves an unchanged file alone, so nothing relinks needlessly.
#   cmake -DSOURCE_DIR=... -DTEMPLATE=... -DOUTPUT=... -DPROJECT_VERSION=... -P BuildVersion.cmake
set(GRIMFIELD_COMMIT "")
set(GRIMFIELD_LOCAL_CHANGES false)
find_program(GIT git)
if(GIT)
  # Only the project's own checkout counts: sources unpacked inside another repository are
  # built outside git as far as the project is concerned.
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REAL_PATH "${SOURCE_DIR}" source)
  if(rc EQUAL 0)
    file(REAL_PATH "${top}" top)
  endif()
  if(rc EQUAL 0 AND top STREQUAL source)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE commit RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  else()
    set(rc 1)
  endif()
  if(rc EQUAL 0 AND commit)
    set(GRIMFIELD_COMMIT ${commit})
    # Tracked files only: build output and editor files do not make a build "changed".
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes RESULT_VARIABLE rc ERROR_QUIET)
    if(rc EQUAL 0 AND NOT changes STREQUAL "")
      set(GRIMFIELD_LOCAL_CHANGES true)
    endif()
  endif()
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
