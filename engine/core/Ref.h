#pragma once

namespace engine {

// Intrusive reference count. An object starts with a count of 1 owned by its creator;
// `autorelease` hands that count to the pool, which drops it after the frame.
// The object is deleted at once when the count reaches 0.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return _referenceCount; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    unsigned _referenceCount = 1;
};

// Strong reference: retains on copy, releases on destruction. Use it to keep a node
// alive across a callback that may remove it.
template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : _p(p) {
        if (_p) _p->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o._p) {}
    RefPtr(RefPtr&& o) noexcept : _p(o._p) { o._p = nullptr; }
    ~RefPtr() { reset(); }
    RefPtr& operator=(RefPtr o) noexcept {
        T* t = _p;
        _p = o._p;
        o._p = t;
        return *this;
    }
    void reset() {
        if (_p) {
            T* p = _p;
            _p = nullptr;
            p->release();
        }
    }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }
    bool operator==(const RefPtr& o) const { return _p == o._p; }

private:
    T* _p = nullptr;
};

} // namespace engine
