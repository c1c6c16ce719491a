#include "game/particles/Particles.h"

#include "game/dna/DNANode.h"

#include "tests/game/canvas/CanvasTestSupport.h"

#include "kvlib/data/kvRandom.h"

#include "engine/render/Sprite.h"

#include <algorithm>

namespace {

class Fountain : public canvastest::GameDataFixture {
  protected:
    void SetUp() override {
        canvastest::GameDataFixture::SetUp();
        if (!renderer) return;
        kvRandom::Global.Seed(1234);
        particles.Install();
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
    EXPECT_EQ(Visible(), 0u);
    for (const Particle& p : particles.GetParticles()) {
        const engine::Vec2 at = p.sprite->getPosition();
        EXPECT_TRUE(at.x >= 48 && at.x <= 79 && at.x == static_cast<int>(at.x)) << at.x;
        EXPECT_TRUE(at.y >= -9 && at.y <= 0) << at.y;
        EXPECT_TRUE(p.velocityX >= -33 && p.velocityX <= 33) << p.velocityX;
        EXPECT_TRUE(p.velocityY >= 90 && p.velocityY <= 210) << p.velocityY;
        EXPECT_TRUE(p.time <= 0 && p.time >= -2) << p.time;
        const engine::Color3B c = p.sprite->getColor();
        EXPECT_TRUE(c == DNANode::Color(ACTG::T, false) || c == DNANode::Color(ACTG::C, false) ||
                    c == DNANode::Color(ACTG::A, false) || c == DNANode::Color(ACTG::G, false));
    }
    Frame(1.0f);
    const size_t halfway = Visible();
    EXPECT_GT(halfway, 0u);
    EXPECT_LT(halfway, static_cast<size_t>(Particles::COUNT));
    Frame(1.0f);
    EXPECT_EQ(Visible(), static_cast<size_t>(Particles::COUNT));
}

TEST_F(Fountain, StartedBeadsMoveInStraightLines) {
    particles.Start();
    Frame(2.0f); // every bead started
    const Particle& p = particles.GetParticles().front();
    const engine::Vec2 before = p.sprite->getPosition();
    Frame(0.5f);
    const engine::Vec2 after = p.sprite->getPosition();
    EXPECT_NEAR(after.x - before.x, p.velocityX * 0.5f, 1e-3);
    EXPECT_NEAR(after.y - before.y, p.velocityY * 0.5f, 1e-3);
}

TEST_F(Fountain, SecondStartStaysWithinTheCap) {
    particles.Start();
    Frame(3.0f);
    particles.Start();
    EXPECT_EQ(particles.GetParticles().size(), static_cast<size_t>(Particles::MAX_PARTICLES));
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
    Frame();
    particles.Start();
    EXPECT_EQ(particles.GetParticles().size(), static_cast<size_t>(Particles::COUNT));
}

} // namespace
