#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

// Objects autoreleased during a frame lose one reference when the pool drains after drawing.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();

    void addObject(Ref* object);
    // Releases everything added so far; objects autoreleased while draining wait for the next drain.
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
};

} // namespace engine
