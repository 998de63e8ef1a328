# Hardening for every target: stack protector and stack-clash probes,
# control-flow protection (CET notes on x86-64; pointer authentication and
# branch target identification on arm64), and checked string and memory
# calls where the code is optimised (the sanitizers check those themselves).
# Each flag is used where the target's compiler takes it: only x86-64 has
# -fcf-protection, only arm64 -mbranch-protection. WebAssembly has none of them: its stack of calls is out of the
# program's reach, and its control flow is checked by the runtime.
include(CheckCXXCompilerFlag)
if(NOT RULESHIFT_WASI)
  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
    string(MAKE_C_IDENTIFIER "RULESHIFT_HAS${flag}" supported)
    check_cxx_compiler_flag(${flag} ${supported})
    if(${supported})
      add_compile_options(${flag})
    endif()
  endforeach()
  # mingw-w64 takes the stack protector's runtime from libssp, which the
  # driver adds when linking with the flag.
  add_link_options(-fstack-protector-strong)
  if(NOT RULESHIFT_SANITIZE)
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  endif()
endif()

# The program's own link hardening on Linux: a static PIE (its address is
# randomised) whose relocations are read-only once resolved. Where the C
# library has no start-up code for a static PIE (Debian's glibc for armhf
# and s390x), the program is plainly static. The relocations a static PIE
# makes at start are packed where the linker takes that without a warning
# (-z pack-relative-relocs: x86-64 in Debian's binutils): a table of 1.5 kB
# instead of 208 kB to read, and a shorter loop through it.
include(CheckCXXSourceCompiles)
if(NOT RULESHIFT_WASI AND NOT WIN32)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  check_cxx_source_compiles("int main() { return 0; }" RULESHIFT_HAS_STATIC_PIE)
  # The linker only warns where it ignores the option (as arm64's does),
  # which --fatal-warnings does not make an error.
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie -Wl,-z,pack-relative-relocs)
  check_cxx_source_compiles("int main() { return 0; }" RULESHIFT_HAS_PACKED_RELOCATIONS
                            FAIL_REGEX "pack-relative-relocs ignored")
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
endif()
function(ruleshift_harden_program target)
  set(static -static)
  if(RULESHIFT_HAS_STATIC_PIE)
    set(static -static-pie)
  endif()
  if(RULESHIFT_HAS_PACKED_RELOCATIONS)
    list(APPEND static -Wl,-z,pack-relative-relocs)
  endif()
  target_link_options(${target} PRIVATE ${static} -Wl,-z,relro -Wl,-z,now)
endfunction()
