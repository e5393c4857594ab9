#pragma once
// Variant values read from property lists.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

class Value {
public:
    enum class Type { Null, Integer, Double, Boolean, String, Vector, Map };

    Value() = default;
    Value(int v) : type_(Type::Integer), int_(v) {}  // NOLINT: implicit by design
    Value(std::int64_t v) : type_(Type::Integer), int_(v) {}
    Value(double v) : type_(Type::Double), double_(v) {}
    Value(bool v) : type_(Type::Boolean), bool_(v) {}
    Value(const char* v) : type_(Type::String), string_(v ? v : "") {}
    Value(std::string v) : type_(Type::String), string_(std::move(v)) {}
    Value(ValueVector v);
    Value(ValueMap v);

    Value(const Value& o);
    Value(Value&& o) noexcept;
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept;
    ~Value();

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }

    // Conversions. Numbers saturate to the int range; text is parsed;
    // containers and null give 0, false or "".
    int asInt() const;
    float asFloat() const { return static_cast<float>(asDouble()); }
    double asDouble() const;
    bool asBool() const;
    // Integers in decimal, reals in the shortest form that reads back the
    // same ("0.5", "3", "1e+20"), booleans as "true"/"false".
    std::string asString() const;
    // The container, or an empty one when the value is something else.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;

    bool operator==(const Value& o) const;

private:
    void reset();

    Type type_ = Type::Null;
    std::int64_t int_ = 0;
    double double_ = 0;
    bool bool_ = false;
    std::string string_;
    std::unique_ptr<ValueVector> vector_;
    std::unique_ptr<ValueMap> map_;
};

}  // namespace engine
