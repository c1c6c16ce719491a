/*
 * Install asks the SDK for the application, so SetSDK must come first; a missing SDK or a failed
 * creation is logged and not retried.
 */
#include "kvlib/core/kvFirebase.h"

#include "engine/core/Log.h"

kvFirebase::kvFirebase() {
    if (_instance) engine::log("already existing kvFirebase singleton");
    _instance = this;
}

kvFirebase::~kvFirebase() {
    if (_instance == this) _instance = nullptr;
}

void kvFirebase::Install() {
    if (!_sdk) {
        engine::log("kvFirebase: no Firebase SDK");
        return;
    }
    _app = _sdk->CreateApp();
    if (!_app) engine::log("kvFirebase: the Firebase application could not be created");
}
