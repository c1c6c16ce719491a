/*
 * Publishes the most recently built registry through a static pointer, which that instance clears
 * when destroyed.
 */
#include "kvlib/core/kvContents.h"

#include "engine/core/Log.h"

kvContents* kvContents::_instance = nullptr;

kvContents::kvContents() {
    if (_instance) engine::log("multiple kvContents instances?");
    _instance = this;
}

kvContents::~kvContents() {
    if (_instance == this) _instance = nullptr;
}
