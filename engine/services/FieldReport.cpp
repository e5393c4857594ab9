/*
 * Collects complaints about a file's fields while it is being read and logs them together at the
 * end, and words a Value for use in those lines.
 */
#include "engine/services/FieldReport.h"

#include "engine/services/Log.h"
#include "engine/services/StringUtils.h"

namespace engine {

void FieldReport::bad(const std::string& key, std::string what) {
    for (Entry& e : entries_)
        if (e.key == key) {
            ++e.count;
            return;
        }
    // The first complaint's text is kept and later ones are dropped: three faults on one key log
    // the first text followed by "(3 times in all)".
    entries_.push_back({key, std::move(what), 1});
}

void FieldReport::flush() {
    for (const Entry& e : entries_) {
        const std::string more = e.count > 1 ? " (" + std::to_string(e.count) + " times in all)" : std::string();
        ENGINE_LOGW(tag_, "%s: \"%s\" %s%s", file_.c_str(), textStart(e.key, 40).c_str(), e.first.c_str(),
                    more.c_str());
    }
    // Emptying the list keeps the destructor's flush from logging the same lines again after an
    // explicit one.
    entries_.clear();
}

std::string describeValue(const Value& v) {
    switch (v.getType()) {
    case Value::Type::Null: return "nothing";
    case Value::Type::Integer: return "the integer " + v.asString();
    case Value::Type::Double: return "the real " + v.asString();
    case Value::Type::Boolean: return v.asBool() ? "true" : "false";
    case Value::Type::String: return "the text \"" + textStart(v.asString(), 40) + "\"";
    case Value::Type::Vector: return "an array";
    case Value::Type::Map: return "a dictionary";
    }
    return "a value";
}

}  // namespace engine
