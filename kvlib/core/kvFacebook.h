#pragma once

#include "kvlib/core/kvManager.h"

#include <string>

// Relays the three Facebook events to the platform side, which hands them to its SDK.
class kvFacebook : public kvManager {
  public:
    static kvFacebook* Get() { return _instance; }

    kvFacebook();
    ~kvFacebook() override;
    kvFacebook(const kvFacebook&) = delete;
    kvFacebook& operator=(const kvFacebook&) = delete;

    void CompleteLevel(const std::string& levelName);
    void AdShow(const std::string& kind);
    void CompleteTutorial();

  private:
    void _Call(const std::string& event, const std::string& value);

    static inline kvFacebook* _instance = nullptr;
};
