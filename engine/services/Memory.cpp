#include "engine/services/Memory.h"

#include <cstdlib>  // defines __GLIBC__ on that library

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace engine {

void returnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace engine
