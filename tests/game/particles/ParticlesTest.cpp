/*
 * Runs the particle fountain inside the game's canvas, with the random source seeded so that each
 * run draws the same beads. Start fills the list with beads that wait below the picture, each
 * frame's Update moves them and shows those whose delay is over, and Stop empties the list. The
 * tests follow the beads and their sprites together, since each bead owns one child of the
 * particle node. One test also compares the trimmed bead pictures with the whole frames they were
 * cut from.
 */
#include "game/particles/Particles.h"

#include "game/dna/DNANode.h"

#include "tests/game/canvas/CanvasTestSupport.h"

#include "kvlib/data/kvRandom.h"

#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace {

class Fountain : public canvastest::GameDataFixture {
  protected:
    void SetUp() override {
        canvastest::GameDataFixture::SetUp();
        // Without a renderer there is no canvas to install into, so the set-up ends here.
        if (!renderer) return;
        kvRandom::Global.Seed(1234);
        particles.Install();
        // Called by each Frame before it draws, so Frame(0.5f) moves the beads by half a second
        // and the picture shows the result.
        beforeRender = [this](float dt) { particles.Update(dt); };
    }
    void TearDown() override {
        particles.Uninstall();
        canvastest::GameDataFixture::TearDown();
    }
    size_t Visible() const {
        return static_cast<size_t>(std::count_if(particles.GetParticles().begin(),
                                                 particles.GetParticles().end(),
                                                 [](const Particle& p) { return p.sprite->isVisible(); }));
    }
    Particles particles;
};

TEST_F(Fountain, SitsAboveTheMenusInTheCanvas) {
    EXPECT_EQ(particles.GetNode()->getParent(), renderer->GetMain());
    EXPECT_EQ(particles.GetNode()->getLocalZOrder(), Particles::Z_ORDER);
    EXPECT_EQ(particles.GetNode()->getName(), "particles");
}

TEST_F(Fountain, BeadsStartHiddenAndAllAppearWithinTwoSeconds) {
    particles.Start();
    ASSERT_EQ(particles.GetParticles().size(), static_cast<size_t>(Particles::COUNT));
    EXPECT_EQ(particles.GetNode()->getChildrenCount(), static_cast<size_t>(Particles::COUNT));
    // Start alone shows nothing; the first update has to run.
    EXPECT_EQ(Visible(), 0u);
    for (const Particle& p : particles.GetParticles()) {
        const engine::Vec2 at(p.x, p.y);
        // Beads start on whole pixels, in one of the 32 columns from 48 to 79.
        EXPECT_TRUE(at.x >= 48 && at.x <= 79 && at.x == static_cast<int>(at.x)) << at.x;
        EXPECT_TRUE(at.y >= -9 && at.y <= 0) << at.y;
        EXPECT_EQ(p.sprite->getPosition(), at + p.frameOffset);
        EXPECT_TRUE(p.velocityX >= -33 && p.velocityX <= 33) << p.velocityX;
        EXPECT_TRUE(p.velocityY >= 90 && p.velocityY <= 210) << p.velocityY;
        // A negative time is the delay before a bead starts. One at -1.5 is still hidden after the
        // first one-second frame, at -0.5, and shows after the second, at 0.5.
        EXPECT_TRUE(p.time <= 0 && p.time >= -2) << p.time;
        const engine::Color3B c = p.sprite->getColor();
        EXPECT_TRUE(c == DNANode::Color(ACTG::T, false) || c == DNANode::Color(ACTG::C, false) ||
                    c == DNANode::Color(ACTG::A, false) || c == DNANode::Color(ACTG::G, false));
    }
    Frame(1.0f);
    const size_t halfway = Visible();
    // The delays are spread over two seconds, so after one some beads show but not all.
    EXPECT_GT(halfway, 0u);
    EXPECT_LT(halfway, static_cast<size_t>(Particles::COUNT));
    Frame(1.0f);
    EXPECT_EQ(Visible(), static_cast<size_t>(Particles::COUNT));
}

TEST_F(Fountain, StartedBeadsMoveInStraightLines) {
    particles.Start();
    Frame(2.0f); // every bead started
    // A reference into the list: it stays good across frames, but another Start or Stop could make
    // it stale.
    const Particle& p = particles.GetParticles().front();
    const engine::Vec2 before(p.x, p.y);
    Frame(0.5f);
    // Speeds are in pixels per second and stay constant, with no gravity: 90 upwards gives 45
    // pixels in this half second.
    EXPECT_NEAR(p.x - before.x, p.velocityX * 0.5f, 1e-3);
    EXPECT_NEAR(p.y - before.y, p.velocityY * 0.5f, 1e-3);
    // Each sprite stands on the whole pixel its bead is in, where the canvas draws it, moved to
    // where its trimmed picture lies in the whole frame.
    for (const Particle& bead : particles.GetParticles()) {
        // Floor and not a cast, because beads start below zero: -0.4 belongs to pixel -1, where a
        // cast would give 0.
        EXPECT_EQ(bead.sprite->getPosition(),
                  engine::Vec2(std::floor(bead.x), std::floor(bead.y)) + bead.frameOffset);
    }
}

// The beads' pictures lose their clear margins and nothing else: each bead's picture lies inside one
// of the whole 7 x 7 frames where its offset puts it, every texel of that frame outside it is clear,
// and what is left is the bead's own square (3, 5 or 7 pixels across).
TEST_F(Fountain, TrimmedBeadsShowTheTexelsOfTheirWholeFrames) {
    particles.Start();
    auto& cache = engine::SpriteFrameCache::getInstance();
    std::map<std::string, engine::Size> drawn;
    for (const Particle& p : particles.GetParticles()) {
        ASSERT_TRUE(p.sprite->getSpriteFrame());
        const engine::Rect cut = p.sprite->getSpriteFrame()->getRect();
        const char* from = nullptr;
        engine::Rect full;
        // A sprite does not say which whole frame it came from, so each is tried until the cut and
        // its offset fit.
        for (const char* name : {"circle3.png", "circle5.png", "circle7.png"}) {
            const engine::SpriteFrame* whole = cache.getSpriteFrameByName(name);
            ASSERT_TRUE(whole);
            // For example, a 3 x 3 cut with offset (2, 2) in a 7 x 7 frame whose top row is 10
            // must end at 10 + 7 - 2 = 15. It covers rows 12 to 14 and leaves two clear rows above
            // and two below.
            const engine::Rect r = whole->getRect();
            // Offsets are y up; texture rows are y down.
            if (cut.origin.x == r.origin.x + p.frameOffset.x &&
                cut.origin.y + cut.size.height == r.origin.y + r.size.height - p.frameOffset.y &&
                cut.origin.x + cut.size.width <= r.origin.x + r.size.width && cut.origin.y >= r.origin.y) {
                from = name;
                full = r;
            }
        }
        ASSERT_TRUE(from) << "a bead picture outside every whole frame";
        // Beads of the same size write the same entry, so the checks at the end also need each of
        // the three sizes to have been drawn at least once.
        drawn[from] = cut.size;
        const engine::Texture2D& texture = *p.sprite->getSpriteFrame()->getTexture();
        for (int ty = int(full.origin.y); ty < int(full.origin.y + full.size.height); ++ty)
            for (int tx = int(full.origin.x); tx < int(full.origin.x + full.size.width); ++tx) {
                const bool inside = tx >= cut.origin.x && tx < cut.origin.x + cut.size.width &&
                                    ty >= cut.origin.y && ty < cut.origin.y + cut.size.height;
                if (!inside) {
                    // The top byte of a texel is its alpha; 0 means clear.
                    EXPECT_EQ(texture.texel(tx, ty) >> 24, 0u) << from << " " << tx << "," << ty;
                }
            }
    }
    EXPECT_EQ(drawn["circle3.png"], engine::Size(3, 3));
    EXPECT_EQ(drawn["circle5.png"], engine::Size(5, 5));
    EXPECT_EQ(drawn["circle7.png"], engine::Size(7, 7));
}

TEST_F(Fountain, SecondStartStaysWithinTheCap) {
    particles.Start();
    // Longer than the longest delay of two seconds, so every bead is showing before the second
    // Start.
    Frame(3.0f);
    particles.Start();
    EXPECT_EQ(particles.GetParticles().size(), static_cast<size_t>(Particles::MAX_PARTICLES));
    // The sprite count must match too, or reused beads would leave their old sprites in the node.
    EXPECT_EQ(particles.GetNode()->getChildrenCount(), static_cast<size_t>(Particles::MAX_PARTICLES));
    // The reused beads start over: hidden at the bottom again.
    EXPECT_EQ(Visible(), 0u);
}

TEST_F(Fountain, StopRemovesEveryBeadAtOnce) {
    particles.Start();
    Frame(0.5f);
    particles.Stop();
    EXPECT_TRUE(particles.GetParticles().empty());
    EXPECT_EQ(particles.GetNode()->getChildrenCount(), 0u);
    // A frame with an empty list has to pass without trouble, and the Start after it gives a full
    // set again, not the larger cap.
    Frame();
    particles.Start();
    EXPECT_EQ(particles.GetParticles().size(), static_cast<size_t>(Particles::COUNT));
}

} // namespace
