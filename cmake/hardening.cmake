# Debian's hardening, for every program of a native build: what
# `DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags` gives on Debian 12
# and later, so that a package made with CPack is hardened as one made by
# dpkg-buildpackage would be. Position-independent executables are the
# compilers' default there. Sanitized builds keep their own run-time checks,
# which the fortified functions would hide.
option(KESTRUNE_HARDENING "Build with Debian's hardening flags" ON)

if(KESTRUNE_HARDENING AND NOT WIN32 AND NOT KESTRUNE_SANITIZE AND NOT KESTRUNE_FUZZ)
    add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
    # Fortifying needs the optimiser; a toolchain's own level gives way to
    # Debian's.
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                        $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
    # Stack probes against a jump over the guard page, and on x86 the marks
    # of indirect branch targets and shadow stacks; each only where the
    # target has it (GCC refuses -fcf-protection elsewhere), as dpkg adds
    # them by architecture.
    include(CheckCXXCompilerFlag)
    check_cxx_compiler_flag(-fstack-clash-protection KESTRUNE_HAS_STACK_CLASH_PROTECTION)
    check_cxx_compiler_flag(-fcf-protection KESTRUNE_HAS_CF_PROTECTION)
    add_compile_options($<$<BOOL:${KESTRUNE_HAS_STACK_CLASH_PROTECTION}>:-fstack-clash-protection>
                        $<$<BOOL:${KESTRUNE_HAS_CF_PROTECTION}>:-fcf-protection>)
endif()
