/*
 * Keeps quads in drawing order, each cut to the innermost clip, which pushClip has already
 * narrowed by the clips around it.
 */
#include "engine/render/RenderQueue.h"

namespace engine {

void RenderQueue::addQuad(QuadCommand quad) {
    if (!_clips.empty()) quad.clip = quad.clip.intersect(_clips.back());
    _quads.push_back(std::move(quad));
}

void RenderQueue::pushClip(const IntRect& rect) {
    _clips.push_back(currentClip().intersect(rect));
}

void RenderQueue::popClip() {
    if (!_clips.empty()) _clips.pop_back();
}

void RenderQueue::clear() {
    _quads.clear();
    _clips.clear();
}

} // namespace engine
