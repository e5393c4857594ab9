#pragma once
// Giving freed heap memory back to the system.

namespace engine {

// Returns the C library's free heap pages to the system where it can
// (decoded pictures leave large free blocks behind); nothing elsewhere.
void returnFreedMemory();

}  // namespace engine
