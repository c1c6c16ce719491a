#pragma once

#include <functional>
#include <string>

namespace engine {

// What the host can write for the developer tools' capture key: the canvas, the whole window and
// the scene tree, each to a file. Unset writers return false.
struct DevCaptureWriters {
    std::function<bool(const std::string& file)> canvasPng;
    std::function<bool(const std::string& file)> windowPng;
    std::function<bool(const std::string& file)> sceneJson;
};

inline DevCaptureWriters& devCaptureWriters() {
    static DevCaptureWriters writers;
    return writers;
}

} // namespace engine
