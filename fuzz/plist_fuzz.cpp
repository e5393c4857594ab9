// libFuzzer target: property-list bytes of any shape must never crash the
// reader, whichever root kind is asked for.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/services/Log.h"
#include "engine/services/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogPriority, const std::string&, const std::string&) {});
        return true;
    }();
    (void)quiet;
    const char* bytes = reinterpret_cast<const char*>(data);
    engine::ValueVector array = engine::parsePlistArray(bytes, size, "fuzz.plist");
    engine::ValueMap map = engine::parsePlistMap(bytes, size, "fuzz.plist");
    engine::Value any;
    std::string error;
    if (engine::parsePlist(bytes, size, any, error)) {
        // Exercise the conversions on what was read.
        for (const auto& v : any.asValueVector()) (void)v.asString(), (void)v.asInt(), (void)v.asBool();
        for (const auto& [k, v] : any.asValueMap()) (void)v.asString(), (void)v.asDouble();
    }
    return 0;
}
