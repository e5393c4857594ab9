/*
 * Stores one value of a changing type and converts it when read. type_ says which field counts,
 * and the others keep their defaults. Lists and maps sit behind unique_ptr, so copying is written
 * by hand and goes deep, while moving takes the pointers and leaves the source null. Each
 * conversion has an answer for every type, so callers need not check first.
 */
#include "engine/services/Value.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {

// 3000000000 becomes INT_MAX with a 32-bit int instead of wrapping to a negative number.
int saturate(std::int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Converting a NaN or an out-of-range double to int is undefined, so both are dealt with before
// the cast. NaN goes first, as it fails both comparisons. The cast cuts toward zero: 2.9 gives 2
// and -2.9 gives -2.
int saturate(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

Value::Value(ValueVector v) : type_(Type::Vector), vector_(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : type_(Type::Map), map_(std::make_unique<ValueMap>(std::move(v))) {}

Value::Value(const Value& o)
    : type_(o.type_), int_(o.int_), double_(o.double_), bool_(o.bool_), string_(o.string_) {
    if (o.vector_) vector_ = std::make_unique<ValueVector>(*o.vector_);
    if (o.map_) map_ = std::make_unique<ValueMap>(*o.map_);
}

Value::Value(Value&& o) noexcept
    : type_(o.type_), int_(o.int_), double_(o.double_), bool_(o.bool_), string_(std::move(o.string_)),
      vector_(std::move(o.vector_)), map_(std::move(o.map_)) {
    // Moving only copies type_ and the numbers; without the reset the source would still call
    // itself a list or map while its pointer is null.
    o.reset();
}

Value& Value::operator=(const Value& o) {
    if (this != &o) {
        // The copy is complete before the old content goes, so a failed allocation leaves this
        // value unchanged, and o may be an element of this value's own container.
        Value copy(o);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& o) noexcept {
    // Without this test, moving a value onto itself would end in reset() and lose it.
    if (this != &o) {
        type_ = o.type_;
        int_ = o.int_;
        double_ = o.double_;
        bool_ = o.bool_;
        string_ = std::move(o.string_);
        vector_ = std::move(o.vector_);
        map_ = std::move(o.map_);
        o.reset();
    }
    return *this;
}

Value::~Value() = default;

void Value::reset() {
    type_ = Type::Null;
    int_ = 0;
    double_ = 0;
    bool_ = false;
    string_.clear();
    vector_.reset();
    map_.reset();
}

int Value::asInt() const {
    switch (type_) {
        case Type::Integer: return saturate(int_);
        case Type::Double: return saturate(double_);
        case Type::Boolean: return bool_ ? 1 : 0;
        case Type::String: {
            // Reads the leading number and ignores the rest: "12abc" gives 12, "3.7" gives 3 and
            // "abc" gives 0. strtoll clamps to its own range, then saturate to that of int.
            long long v = std::strtoll(string_.c_str(), nullptr, 10);
            return saturate(static_cast<std::int64_t>(v));
        }
        default: return 0;
    }
}

double Value::asDouble() const {
    switch (type_) {
        case Type::Integer: return static_cast<double>(int_);
        case Type::Double: return double_;
        case Type::Boolean: return bool_ ? 1.0 : 0.0;
        case Type::String: return std::strtod(string_.c_str(), nullptr);
        default: return 0.0;
    }
}

bool Value::asBool() const {
    switch (type_) {
        case Type::Integer: return int_ != 0;
        case Type::Double: return double_ != 0.0;
        case Type::Boolean: return bool_;
        // Only these exact texts are false; "False" and "0.0" count as true.
        case Type::String: return !(string_.empty() || string_ == "0" || string_ == "false");
        default: return false;
    }
}

std::string Value::asString() const {
    switch (type_) {
        case Type::String: return string_;
        case Type::Integer: return std::to_string(int_);
        case Type::Double: {
            if (std::isnan(double_)) return "nan";
            if (std::isinf(double_)) return double_ < 0 ? "-inf" : "inf";
            char buf[64];
            auto res = std::to_chars(buf, buf + sizeof buf, double_);
            // to_chars writes no terminating zero, so the end pointer sets the length.
            return std::string(buf, res.ptr);
        }
        case Type::Boolean: return bool_ ? "true" : "false";
        default: return {};
    }
}

// The shared empty list lives until the program ends; a reference to a real one is good only until
// this value is changed or destroyed.
const ValueVector& Value::asValueVector() const {
    static const ValueVector empty;
    return type_ == Type::Vector && vector_ ? *vector_ : empty;
}

const ValueMap& Value::asValueMap() const {
    static const ValueMap empty;
    return type_ == Type::Map && map_ ? *map_ : empty;
}

// Types must match first: integer 1 and double 1.0 differ. A NaN is unequal even to itself, and so
// is a list holding one.
bool Value::operator==(const Value& o) const {
    if (type_ != o.type_) return false;
    switch (type_) {
        case Type::Null: return true;
        case Type::Integer: return int_ == o.int_;
        case Type::Double: return double_ == o.double_;
        case Type::Boolean: return bool_ == o.bool_;
        case Type::String: return string_ == o.string_;
        case Type::Vector: return asValueVector() == o.asValueVector();
        case Type::Map: return asValueMap() == o.asValueMap();
    }
    return false;
}

}  // namespace engine
