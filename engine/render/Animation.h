#pragma once

#include "engine/core/Ref.h"
#include "engine/render/SpriteFrame.h"

#include <vector>

namespace engine {

// One step of a frame animation: a sprite frame shown for a number of delay units.
class AnimationFrame : public Ref {
  public:
    static AnimationFrame* create(SpriteFrame* frame, float delayUnits);

    SpriteFrame* getSpriteFrame() const { return _frame.get(); }
    void setSpriteFrame(SpriteFrame* frame) { _frame = frame; }
    float getDelayUnits() const { return _delayUnits; }
    void setDelayUnits(float units) { _delayUnits = units; }

  private:
    AnimationFrame() = default;

    RefPtr<SpriteFrame> _frame;
    float _delayUnits = 1;
};

// An ordered list of frames and the length of one delay unit in seconds. May be empty.
class Animation : public Ref {
  public:
    static Animation* create();
    // Each frame one unit long.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops = 1);

    void addSpriteFrame(SpriteFrame* frame, float delayUnits = 1);
    const std::vector<RefPtr<AnimationFrame>>& getFrames() const { return _frames; }
    size_t getFrameCount() const { return _frames.size(); }
    // Null past the end.
    AnimationFrame* getFrame(size_t index) const {
        return index < _frames.size() ? _frames[index].get() : nullptr;
    }

    float getDelayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float seconds) { _delayPerUnit = seconds; }
    float getTotalDelayUnits() const;
    // One pass: total units times the delay per unit.
    float getDuration() const { return getTotalDelayUnits() * _delayPerUnit; }
    unsigned getLoops() const { return _loops; }
    void setLoops(unsigned loops) { _loops = loops; }
    // Whether the animated sprite gets its previous frame back when the animation stops.
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }

  private:
    Animation() = default;

    std::vector<RefPtr<AnimationFrame>> _frames;
    float _delayPerUnit = 0;
    unsigned _loops = 1;
    bool _restoreOriginalFrame = false;
};

} // namespace engine
