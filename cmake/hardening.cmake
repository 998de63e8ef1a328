# Hardening for every target: stack protector and stack-clash probes,
# control-flow protection (CET notes on x86-64; pointer authentication and
# branch target identification on arm64), and checked string and memory
# calls where the code is optimised (the sanitizers check those themselves).
# WebAssembly has none of them: its stack of calls is out of the program's
# reach, and its control flow is checked by the runtime.
if(NOT RULESHIFT_WASI)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
    add_compile_options(-mbranch-protection=standard)
  else()
    add_compile_options(-fcf-protection)
  endif()
  # mingw-w64 takes the stack protector's runtime from libssp, which the
  # driver adds when linking with the flag.
  add_link_options(-fstack-protector-strong)
  if(NOT RULESHIFT_SANITIZE)
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  endif()
endif()

# The program's own link hardening on Linux: a static PIE (its address is
# randomised) whose relocations are read-only once resolved.
function(ruleshift_harden_program target)
  target_link_options(${target} PRIVATE -static-pie -Wl,-z,relro -Wl,-z,now)
endfunction()
