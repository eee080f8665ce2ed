# One switch for the sanitizer builds:
#   -DSOLVIMEDIA_SANITIZE=address   AddressSanitizer with UndefinedBehaviorSanitizer
#   -DSOLVIMEDIA_SANITIZE=thread    ThreadSanitizer
set(SOLVIMEDIA_SANITIZE "" CACHE STRING "Sanitizer build: empty, address or thread")
set_property(CACHE SOLVIMEDIA_SANITIZE PROPERTY STRINGS "" address thread)

if(SOLVIMEDIA_SANITIZE STREQUAL "address")
  set(_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(SOLVIMEDIA_SANITIZE STREQUAL "thread")
  set(_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT SOLVIMEDIA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "SOLVIMEDIA_SANITIZE must be empty, 'address' or 'thread', not '${SOLVIMEDIA_SANITIZE}'")
endif()

if(_flags)
  add_compile_options(${_flags})
  add_link_options(${_flags})
endif()
