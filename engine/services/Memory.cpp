#include "engine/services/Memory.h"

#include <cstdlib>  // defines __GLIBC__ on that library

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace engine {

void returnLargeBlocksWhenFreed() {
#ifdef __GLIBC__
    // A fixed threshold also stops the library from moving it.
    mallopt(M_MMAP_THRESHOLD, int(kLargeBlockBytes));
#endif
}

void returnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace engine
