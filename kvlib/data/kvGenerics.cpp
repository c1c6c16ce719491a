/*
 * Keeps the newest instance as the current one; destroying an older instance leaves that
 * registration alone.
 */
#include "kvlib/data/kvGenerics.h"

#include "engine/core/Log.h"

kvGenerics* kvGenerics::_instance = nullptr;

kvGenerics::kvGenerics() {
    if (_instance) {
        engine::log("already a kvGenerics");
    }
    _instance = this;
}

kvGenerics::~kvGenerics() {
    if (_instance == this) {
        _instance = nullptr;
    }
}
