#pragma once
// Tagged, prioritised logging to stderr, with a capture hook for tests.

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogPriority { Debug, Info, Warning, Error };

const char* logPriorityName(LogPriority p);

// Writes one line "<P>/<tag>: <text>" to stderr (or to the capture sink).
void logWrite(LogPriority priority, const std::string& tag, const std::string& text);

// printf-style convenience.
void logPrint(LogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Replaces the sink; pass an empty function to restore stderr.
using LogSink = std::function<void(LogPriority, const std::string& tag, const std::string& text)>;
void setLogSink(LogSink sink);

// Test helper: captures log lines while alive.
class LogCapture {
public:
    struct Line {
        LogPriority priority;
        std::string tag;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<Line>& lines() const { return lines_; }
    bool contains(const std::string& textPart) const;
    std::size_t count(const std::string& textPart) const;
    void clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
};

}  // namespace engine

#define ENGINE_LOGD(tag, ...) ::engine::logPrint(::engine::LogPriority::Debug, tag, __VA_ARGS__)
#define ENGINE_LOGI(tag, ...) ::engine::logPrint(::engine::LogPriority::Info, tag, __VA_ARGS__)
#define ENGINE_LOGW(tag, ...) ::engine::logPrint(::engine::LogPriority::Warning, tag, __VA_ARGS__)
#define ENGINE_LOGE(tag, ...) ::engine::logPrint(::engine::LogPriority::Error, tag, __VA_ARGS__)
