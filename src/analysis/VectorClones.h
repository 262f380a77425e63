// Marks a hot loop function for function multiversioning: on x86-64 with GCC
// the compiler builds it for AVX-512 (x86-64-v4), AVX2 (x86-64-v3) and the
// baseline, and the loader picks the best the processor runs. The source stays
// plain C++; elsewhere, or when MOTTLEX_NO_VECTOR_CLONES is defined (to test
// the baseline version on any machine), the marker does nothing.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__) && \
    !defined(MOTTLEX_NO_VECTOR_CLONES)
#define MOTTLEX_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define MOTTLEX_VECTOR_CLONES
#endif
