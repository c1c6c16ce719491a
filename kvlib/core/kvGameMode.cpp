/*
 * Ties the services to the node's time in the scene: entering installs them, leaving uninstalls
 * them, and kvGame calls Update in between.
 */
#include "kvlib/core/kvGameMode.h"

#include "kvlib/core/kvManager.h"

#include "kvlib/ui/kvUIPopup.h"

#include "engine/core/Log.h"

void kvGameMode::onEnter() {
    engine::Node::onEnter();
    Install();
}

void kvGameMode::onExit() {
    // Open popups belong to this mode and close with it.
    kvUIPopup::ForceCloseAllPopups();
    // Comes after the popups have closed, so the services are still installed while that happens.
    Uninstall();
    engine::Node::onExit();
}

void kvGameMode::Install() {
    // Set first, so services already see the mode as installed during their own Install.
    _installed = true;
    for (size_t i = 0; i < _managers.size(); ++i) _managers[i]->Install();
}

void kvGameMode::Uninstall() {
    for (size_t i = 0; i < _managers.size(); ++i) _managers[i]->Uninstall();
}

void kvGameMode::Update(float dt) {
    for (size_t i = 0; i < _managers.size(); ++i) _managers[i]->Update(dt);
}

void kvGameMode::AddManager(kvManager* manager) {
    if (!manager) {
        engine::log("invalid manager");
        return;
    }
    if (manager->GetParent()) engine::log("already a parent?");
    manager->SetParent(this);
    _managers.push_back(manager);
}
