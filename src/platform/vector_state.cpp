#include "platform/vector_state.h"

#if defined(__x86_64__)
// The header is C: clang's C++ has no _Bool (GCC's takes it as it stands).
#if defined(__clang__)
#define _Bool bool
#endif
#include <sys/platform/x86.h>
#if defined(__clang__)
#undef _Bool
#endif
#endif

namespace nura {

#if defined(__x86_64__)

// The C library has asked the processor (and whether the system saves the
// AVX registers) before the program starts; the compiler's own check would
// ask again, which costs a good part of a millisecond in a virtual machine.
const bool kHasAvx = CPU_FEATURE_ACTIVE(AVX);

#endif

}  // namespace nura
