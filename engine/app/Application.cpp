/*
 * Keeps the latest constructed application object in a static pointer and passes language and URL
 * requests to Device.
 */
#include "engine/app/Application.h"

#include "engine/core/Log.h"
#include "engine/io/Device.h"

namespace engine {

Application* Application::_instance = nullptr;

Application::Application() {
    if (_instance) log("Application: replacing an existing application object");
    _instance = this;
}

Application::~Application() {
    // A newer object may hold the slot and must stay registered.
    if (_instance == this) _instance = nullptr;
}

int Application::getCurrentLanguage() const { return Device::getLanguageCode(); }

bool Application::openURL(const std::string& url) const { return Device::openURL(url); }

} // namespace engine
