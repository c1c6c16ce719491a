#include "main/GameHost.h"

#include "game/app/QuarnHost.h"
#include "platform/bridge/JavaSide.h"
#include "platform/sdk/SdkStandIns.h"

#include "engine/io/FileUtils.h"

#include <memory>

platform::HostedApplication createGameApplication(const std::string& commandLine) {
    // They outlive the application: services call them until the process ends.
    static std::unique_ptr<platform::SdkStandIns> sdks;
    static std::unique_ptr<platform::JavaSide> java;
    sdks = std::make_unique<platform::SdkStandIns>(
        platform::SdkStandIns::Options{engine::FileUtils::getInstance()->getWritablePath()});
    java = std::make_unique<platform::JavaSide>(platform::JavaSide::Options::forDesktop(commandLine),
                                                &sdks->facebook());
    sdks->install();
    java->install();
    platform::HostedApplication hosted = createQuarnApplication(commandLine);
    // The application reads these while it launches, as it would on the phone.
    java->sendStartupMessages();
    return hosted;
}
