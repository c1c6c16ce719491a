/*
 * Connects the library to the desktop in both directions. CallFromCPP records each message from
 * the library and then passes it on by name to a handler, the notifications, the share folder, the
 * Facebook object or just the log. In the other direction post and post4 go through the
 * main-thread queue, while the start-up messages are delivered on the spot. Both routes end in
 * _deliver, which records the message in the shared inbox before calling the library.
 */
#include "platform/bridge/JavaSide.h"

#include "platform/bridge/DesktopPaths.h"
#include "platform/sdk/FacebookStandIn.h"

#include "kvlib/text/kvNumberFormat.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/FileUtils.h"

namespace platform {

namespace {

// A missing argument reads as an empty text.
const std::string& argAt(const std::vector<std::string>& args, size_t index) {
    // Static, so that the returned reference outlives the call.
    static const std::string none;
    return index < args.size() ? args[index] : none;
}

} // namespace

JavaSide::Options JavaSide::Options::forDesktop(const std::string& commandLine) {
    Options options;
    options.saveDir = engine::FileUtils::getInstance()->getWritablePath();
    options.cacheDir = DesktopPaths::cacheDir(options.saveDir);
    options.versionName = DesktopPaths::versionName();
    options.instant = commandLine.find("-instant") != std::string::npos;
    return options;
}

// The members are built from _options.saveDir because the parameter has already been moved from.
// This relies on _options being declared before them.
JavaSide::JavaSide(Options options, FacebookStandIn* facebook)
    : _options(std::move(options)), _facebook(facebook), _notifications(_options.saveDir),
      _share(_options.saveDir) {}

JavaSide::~JavaSide() {
    uninstall();
}

void JavaSide::install() {
    kvPlatformHost::Set(this);
}

void JavaSide::uninstall() {
    // Another host may have been set since install; only this object's own registration is
    // cleared, so a repeated call does nothing.
    if (kvPlatformHost::Get() == this) kvPlatformHost::Set(nullptr);
}

void JavaSide::sendStartupMessages() {
    _deliver(_inbox, {"cachedir", {_options.cacheDir}});
    _deliver(_inbox, {"version_name", {_options.versionName}});
    // A "0" would clear the flag that the command line set.
    if (_options.instant) _deliver(_inbox, {"googleplay_instant", {"1"}});
}

void JavaSide::CallFromCPP(const std::string& name, const std::vector<std::string>& args) {
    {
        // Held for the record only: a handler below may then call sent() or send another message
        // without locking the mutex twice.
        std::lock_guard lock(_sentMutex);
        _sent.push_back({name, args});
    }
    if (name == "ad_muted") {
        // Every other text, a missing argument included, counts as sound on.
        const bool muted = argAt(args, 0) == "on";
        engine::log("platform: ads %s", muted ? "muted" : "with sound");
        if (_adMuted) _adMuted(muted);
    } else if (name == "facebook") {
        if (_facebook) _facebook->logEvent(argAt(args, 0), argAt(args, 1));
    } else if (name == "notificationset") {
        _notifications.set(argAt(args, 0), argAt(args, 1), argAt(args, 2));
    } else if (name == "notificationcancel") {
        _notifications.cancel(argAt(args, 0));
    } else if (name == "notificationaskpermissions") {
        engine::log("platform: notifications allowed");
        if (_options.registrationToken) post("notificationregister", *_options.registrationToken);
    } else if (name == "share") {
        _share.share(argAt(args, 0), argAt(args, 1));
    } else if (name == "restart" || name == "closing") {
        if (_hostRequest) _hostRequest(name, argAt(args, 0));
    } else {
        engine::log("platform: unknown message %s", name.c_str());
    }
}

std::string JavaSide::FormatFromCPP(float value, int decimals) {
    return kvNumberFormat::FormatForCurrentLanguage(value, decimals);
}

void JavaSide::post(const std::string& name, const std::string& text) {
    // Captures copies and not `this`, because the caller's strings may be gone when the queue runs
    // the delivery.
    engine::MainThreadQueue::getInstance().post(
        [inbox = _inbox, message = Message{name, {text}}] { _deliver(inbox, message); });
}

void JavaSide::post4(const std::string& name, const std::string& text1, const std::string& text2,
                     const std::string& text3, const std::string& text4) {
    engine::MainThreadQueue::getInstance().post(
        [inbox = _inbox, message = Message{name, {text1, text2, text3, text4}}] {
            _deliver(inbox, message);
        });
}

void JavaSide::_deliver(const std::shared_ptr<Inbox>& inbox, const Message& message) {
    {
        // Released before the library is called, so code reached from there can use delivered()
        // without a deadlock.
        std::lock_guard lock(inbox->mutex);
        inbox->delivered.push_back(message);
    }
    // Exactly four arguments take the four-text call. Any other number sends just the first one,
    // or an empty text when there is none.
    if (message.args.size() == 4) {
        CallFromJava4(message.name, message.args[0], message.args[1], message.args[2], message.args[3]);
    } else {
        CallFromJava(message.name, argAt(message.args, 0));
    }
}

std::vector<JavaSide::Message> JavaSide::sent() const {
    std::lock_guard lock(_sentMutex);
    return _sent;
}

std::vector<JavaSide::Message> JavaSide::delivered() const {
    std::lock_guard lock(_inbox->mutex);
    return _inbox->delivered;
}

} // namespace platform
