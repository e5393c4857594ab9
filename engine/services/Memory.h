#pragma once
// Giving freed heap memory back to the system.

#include <cstddef>

namespace engine {

// Blocks this large or larger (decoded pictures, their textures, frame
// buffers) are mapped from the system one by one and go straight back to it
// when freed.
inline constexpr std::size_t kLargeBlockBytes = 128 * 1024;

// Keeps the C library from serving large blocks out of its heap: by default
// it raises that limit after each large block it frees, and the heap it then
// serves them from stays resident once they are freed. Run once, before the
// first picture is decoded (the director does); nothing elsewhere.
void returnLargeBlocksWhenFreed();

// Returns the C library's free heap pages to the system where it can
// (decoded pictures leave large free blocks behind); nothing elsewhere.
void returnFreedMemory();

}  // namespace engine
