#pragma once

#include <string>

// A listener of the Play Games connection. Every call comes on the main thread, from
// kvGPG::Update.
class kvGPGCbk {
  public:
    virtual ~kvGPGCbk() = default;
    virtual void kvGPGGameLoaded(bool /*success*/) {}
    virtual void kvGPGConnected(bool success, const std::string& error) = 0;
    virtual void kvGPGDisconnected() {}
    virtual void kvGPGGameSaved(bool /*success*/) {}
};
