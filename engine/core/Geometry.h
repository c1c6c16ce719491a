/*
 * Small value types for 2D points, sizes, rectangles and affine transforms, shared by layout and
 * drawing maths. Rect is built from a Vec2 and a Size and derives its edges on demand, so there is
 * no cached edge to keep in step. AffineTransform maps points, and transforms chain with then,
 * first step on the left. Comparisons are exact on floats, so values reached by different
 * arithmetic may differ.
 */
#pragma once

#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // A zero divisor is not checked; floats then give infinity or NaN.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    Vec2& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
};

struct Size {
    float width = 0, height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr bool operator==(const Size&) const = default;
    // One side at or below zero is enough, so negative sizes count as empty.
    constexpr bool empty() const { return width <= 0 || height <= 0; }
};

// Axis-aligned rectangle: origin is the bottom-left corner (y up) unless a caller says otherwise.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr bool operator==(const Rect&) const = default;

    // The min and max getters assume a size that is not negative; with a negative width getMinX
    // lies to the right of getMaxX and containsPoint matches nothing.
    constexpr float getMinX() const { return origin.x; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidX() const { return origin.x + size.width / 2; }
    constexpr float getMidY() const { return origin.y + size.height / 2; }

    // Edges inclusive, like the usual engine hit test.
    constexpr bool containsPoint(Vec2 p) const {
        // A point on an edge shared by two neighbouring rectangles is inside both, so a hit test
        // over tiles may find two.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& r) const {
        // Tests for a gap on either axis and negates it. Rectangles that only touch have no gap
        // and so intersect: x ranges 0..10 and 10..20 meet.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    Rect unionWithRect(const Rect& r) const;
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // The member defaults already form the identity, so an empty initialiser is enough.
    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Rotation in degrees, clockwise like node rotation.
    static AffineTransform rotation(float degrees);

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out tx and ty: directions and distances turn and scale but do not move.
    constexpr Vec2 applyToVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // Returns this transform followed by `t` (apply this first). Inline: it runs per node per frame.
    constexpr AffineTransform then(const AffineTransform& t) const {
        // Order matters: scaling by 2 then translating by (10,0) takes (1,0) to (12,0), while
        // translating first takes it to (22,0).
        return {t.a * a + t.c * b, t.b * a + t.d * b,          t.a * c + t.c * d,
                t.b * c + t.d * d, t.a * tx + t.c * ty + t.tx, t.b * tx + t.d * ty + t.ty};
    }
    AffineTransform inverted() const;
    // Bounding box of the transformed rectangle.
    Rect applyToRect(const Rect& r) const;
    // Rounding can keep a transform followed by its inverse from comparing equal to the identity.
    constexpr bool operator==(const AffineTransform&) const = default;
};

} // namespace engine
