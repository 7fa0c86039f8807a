# ASan + UBSan for the whole tree when QUORVEX_SANITIZE is on.
# -O1 keeps every check and a readable stack, and runs the test suite several times faster than the
# unoptimised code (the renderers and the solver's tables are the long poles of that pass).
if(QUORVEX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -O1)
  add_link_options(-fsanitize=address,undefined)
endif()
