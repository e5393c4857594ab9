/*
 * Keeps the process-wide bridge behind a lock and builds the default on demand.
 */
#include "engine/host/HostBridge.h"

#include <mutex>

#include "engine/host/InProcessHostBridge.h"

namespace engine {

namespace {
std::mutex g_mutex;
std::unique_ptr<HostBridge> g_bridge;
}  // namespace

HostBridge& HostBridge::get() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_bridge) g_bridge = std::make_unique<InProcessHostBridge>();
    return *g_bridge;
}

void HostBridge::install(std::unique_ptr<HostBridge> bridge) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Destroys the previous bridge, so references from get() must not outlive it.
    g_bridge = std::move(bridge);
}

}  // namespace engine
