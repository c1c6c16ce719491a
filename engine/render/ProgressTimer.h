#pragma once

#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

namespace engine {

// Shows part of a sprite as a bar. The midpoint is where the bar grows from and the change rate
// says which axes it grows along: midpoint (0, 0.5) with rate (1, 0) reveals from the left edge.
// Content size is the sprite's; anchored at its centre. The sprite's colour and opacity are
// multiplied by the timer's displayed ones.
class ProgressTimer : public Node {
  public:
    enum class Type { BAR };

    // Autoreleased; null without a sprite.
    static ProgressTimer* create(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return _sprite.get(); }
    void setType(Type type) { _type = type; }
    Type getType() const { return _type; }
    // Clamped to 0..100.
    void setPercentage(float percentage);
    float getPercentage() const { return _percentage; }
    // Each coordinate clamped to 0..1.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return _midpoint; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return _changeRate; }

    // The shown part of the content box (node space).
    Rect getVisibleRect() const;

    void draw(RenderQueue& queue, const AffineTransform& nodeToWorld) override;

  protected:
    ProgressTimer();

  private:
    RefPtr<Sprite> _sprite;
    Type _type = Type::BAR;
    float _percentage = 0;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _changeRate{1, 1};
};

} // namespace engine
