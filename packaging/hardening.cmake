# The programs are built with the hardening Debian asks of its packages:
# fortified library calls (which need an optimising build), a stack
# protector, and relocations read-only and bound at start. Sanitizer
# builds leave them out: the sanitizers watch the same calls themselves.
if(NOT KNUFFIX_SANITIZE AND NOT KNUFFIX_FUZZ)
  add_compile_options(-fstack-protector-strong $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                      $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro,-z,now)
endif()
