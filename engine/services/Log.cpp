/*
 * Sends each log line either to one process-wide sink or to stderr. logPrint formats its arguments
 * and hands the text to logWrite, which picks the destination under g_mutex; LogCapture installs a
 * sink that stores the lines. The sink runs with that mutex held, so it must not log or call
 * setLogSink itself.
 */
#include "engine/services/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {
std::mutex g_mutex;
LogSink g_sink;
}  // namespace

const char* logPriorityName(LogPriority p) {
    switch (p) {
        case LogPriority::Debug: return "D";
        case LogPriority::Info: return "I";
        case LogPriority::Warning: return "W";
        case LogPriority::Error: return "E";
    }
    return "?";
}

void logWrite(LogPriority priority, const std::string& tag, const std::string& text) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_sink) {
        g_sink(priority, tag, text);
        return;
    }
    std::fprintf(stderr, "%s/%s: %s\n", logPriorityName(priority), tag.c_str(), text.c_str());
}

void logPrint(LogPriority priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The measuring pass uses up its va_list, hence the copy; args stays fresh for the real write.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    logWrite(priority, tag ? tag : "", text);
}

void setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = std::move(sink);
}

LogCapture::LogCapture() {
    setLogSink([this](LogPriority p, const std::string& tag, const std::string& text) {
        lines_.push_back({p, tag, text});
    });
}

// Goes back to stderr, not to a sink that was set before the capture.
LogCapture::~LogCapture() { setLogSink(nullptr); }

bool LogCapture::contains(const std::string& textPart) const { return count(textPart) > 0; }

std::size_t LogCapture::count(const std::string& textPart) const {
    std::size_t n = 0;
    for (const auto& l : lines_)
        if (l.text.find(textPart) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
