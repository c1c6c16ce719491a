#pragma once

// Shown while contents load between two game modes.
class kvLoadingAnimation {
public:
    virtual ~kvLoadingAnimation() = default;
    virtual void FadeIn() = 0;
    // fraction of the work done, 0 to 1
    virtual void Update(float fraction) = 0;
    virtual void FadeOut() = 0;
};
