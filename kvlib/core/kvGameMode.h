#pragma once

#include "engine/scene/Node.h"

#include <string>
#include <vector>

class kvManager;

// A node that fills the scene and holds its own services. One exists at a time, as the
// scene's child tagged 103; its services are installed when it enters the scene.
class kvGameMode : public engine::Node {
public:
    void onEnter() override;
    void onExit() override;

    virtual void Install();
    virtual void Uninstall();
    virtual void Update(float dt);
    virtual bool UICallback(const std::string& event) { return false; }
    virtual void OnResolutionChange() {}
    virtual void OnEnterBackground() {}

    void AddManager(kvManager* manager);
    bool IsInstalled() const { return _installed; }
    const std::vector<kvManager*>& GetManagers() const { return _managers; }

protected:
    kvGameMode() = default;

private:
    std::vector<kvManager*> _managers;
    bool _installed = false;
};
