#pragma once
// The fields of one file that a reader cannot use (of the wrong type, out of
// their range): each is replaced by the reader's default, and the report
// logs one line per key, naming the file and the key, when it is done.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/Value.h"

namespace engine {

class FieldReport {
public:
    FieldReport(const char* tag, std::string file) : tag_(tag), file_(std::move(file)) {}
    ~FieldReport() { flush(); }
    FieldReport(const FieldReport&) = delete;
    FieldReport& operator=(const FieldReport&) = delete;

    // `what` follows the key in the log line: "is the text \"2\", not an
    // integer; 0 used". Later faults of the same key are only counted.
    void bad(const std::string& key, std::string what);
    // Logs what was collected (the destructor does too).
    void flush();
    bool empty() const { return entries_.empty(); }

private:
    struct Entry {
        std::string key;
        std::string first;
        std::size_t count = 0;
    };
    const char* tag_;
    std::string file_;
    std::vector<Entry> entries_;  // in the order first met
};

// A value as a log line names it: "the integer 7", "the text \"abc\"",
// "a dictionary".
std::string describeValue(const Value& v);

}  // namespace engine
