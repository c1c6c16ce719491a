#pragma once

class kvGameMode;

// Base of every long-lived service. The application (or a game mode) installs its services
// in list order and drives them once per frame.
class kvManager {
public:
    virtual ~kvManager() = default;
    virtual void Install() {}
    virtual void Uninstall() {}
    virtual void Update(float dt) {}
    virtual void PostUpdate(float dt) {}

    kvGameMode* GetParent() const { return _parent; }
    void SetParent(kvGameMode* parent) { _parent = parent; }

private:
    kvGameMode* _parent = nullptr;
};
