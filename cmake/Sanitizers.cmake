# Sanitizer builds for developers (scripts/sanitize.sh builds one into a folder of its own
# and runs the suite under it); CI keeps the plain build.
#   VYR_SANITIZE_ADDRESS: AddressSanitizer with UndefinedBehaviorSanitizer and leak checking.
#   VYR_SANITIZE_THREAD:  ThreadSanitizer.
option(VYR_SANITIZE_ADDRESS "Build with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer" OFF)
option(VYR_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)

if(VYR_SANITIZE_ADDRESS AND VYR_SANITIZE_THREAD)
  message(FATAL_ERROR "AddressSanitizer and ThreadSanitizer cannot be combined: choose one.")
endif()

set(_vyr_sanitize_flags)
if(VYR_SANITIZE_ADDRESS)
  # Every undefined-behaviour report ends the test that caused it.
  set(_vyr_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined)
elseif(VYR_SANITIZE_THREAD)
  set(_vyr_sanitize_flags -fsanitize=thread)
endif()

if(_vyr_sanitize_flags)
  add_compile_options(${_vyr_sanitize_flags} -fno-omit-frame-pointer)
  add_link_options(${_vyr_sanitize_flags})
  # The standard library's own checks (an index past a container's end aborts), as some
  # distributions build their programs with.
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()
