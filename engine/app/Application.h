#pragma once

#include <string>

namespace engine {

// The program's application object: the engine calls its life-cycle operations.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* getInstance() { return _instance; }

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void applicationScreenSizeChanged(int width, int height) {}

    // Language code of the device (see engine/io/Device.h for the numbering).
    int getCurrentLanguage() const;
    bool openURL(const std::string& url) const;

private:
    static Application* _instance;
};

} // namespace engine
