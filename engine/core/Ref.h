#pragma once
// Reference counting shared by every engine object.
//
// An object starts with one reference owned by its creator. `autorelease()`
// hands that reference to the pool, which drops it at the end of the frame
// (Director::drainPool). Containers (Node children, RefVector) retain what
// they hold. An object is freed exactly once, when its count reaches zero.

#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refCount_; }
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

    // Number of Ref objects alive in the process (tests check for leaks).
    static long liveCount();

protected:
    Ref();

private:
    unsigned refCount_ = 1;
};

// The frame's deferred-release pool.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* object) { objects_.push_back(object); }
    // Releases every pooled object once; objects pooled while draining wait
    // for the next drain.
    void drain();
    std::size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    std::vector<Ref*> spare_;  // an emptied list, kept for its room
};

// Runs `init` on a fresh object; returns it autoreleased, or null (and frees
// it) when set-up fails. The usual body of a static create().
template <class T, class... Params, class... Args>
T* createWith(T* object, bool (T::*init)(Params...), Args&&... args) {
    if (object && (object->*init)(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// Strong pointer that retains what it holds.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) { std::swap(p_, o.p_); return *this; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

// A vector that retains its elements.
template <class T>
class RefVector {
public:
    RefVector() = default;
    RefVector(const RefVector& o) : items_(o.items_) { for (T* t : items_) t->retain(); }
    RefVector& operator=(const RefVector& o) {
        if (this != &o) { RefVector tmp(o); std::swap(items_, tmp.items_); }
        return *this;
    }
    ~RefVector() { clear(); }

    void pushBack(T* t) { assert(t); t->retain(); items_.push_back(t); }
    void insert(std::size_t index, T* t) { assert(t); t->retain(); items_.insert(items_.begin() + static_cast<long>(index), t); }
    void erase(std::size_t index) {
        T* t = items_[index];
        items_.erase(items_.begin() + static_cast<long>(index));
        t->release();
    }
    // Removes the first occurrence; returns whether it was there.
    bool eraseObject(T* t) {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == t) { erase(i); return true; }
        return false;
    }
    void clear() {
        std::vector<T*> old;
        old.swap(items_);
        for (T* t : old) t->release();
    }
    bool contains(const T* t) const {
        for (T* x : items_) if (x == t) return true;
        return false;
    }
    long indexOf(const T* t) const {
        for (std::size_t i = 0; i < items_.size(); ++i) if (items_[i] == t) return static_cast<long>(i);
        return -1;
    }
    T* at(std::size_t i) const { return items_.at(i); }
    T* operator[](std::size_t i) const { return items_[i]; }
    T* front() const { return items_.front(); }
    T* back() const { return items_.back(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<T*> items_;
};

}  // namespace engine
