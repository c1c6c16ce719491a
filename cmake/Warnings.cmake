set(QUARN_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
    -Wno-unused-parameter)
# Sanitizer reports need file and line, not variables: line tables only (-g1) keep those builds lighter.
# -O1, as AddressSanitizer advises: reports stay exact, and the end-to-end games run several times
# faster than unoptimised.
if(QUARN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g1
        -O1)
    add_link_options(-fsanitize=address,undefined)
endif()
if(QUARN_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g1)
    add_link_options(-fsanitize=thread)
endif()
