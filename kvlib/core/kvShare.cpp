/*
 * Sends a text, with a picture of a node when one can be made, to the platform's share message,
 * then reports the event. The picture is drawn off screen and saved to the cache directory, and
 * only its path is sent.
 */
#include "kvlib/core/kvShare.h"

#include "kvlib/core/kvAnalyticsReporter.h"
#include "kvlib/core/kvGame.h"
#include "kvlib/core/kvGraphics.h"

#include "engine/core/Log.h"
#include "engine/render/RenderTexture.h"

#include <vector>

kvShare::kvShare() {
    if (_instance) engine::log("already existing singleton");
    _instance = this;
}

kvShare::~kvShare() {
    if (_instance == this) _instance = nullptr;
}

void kvShare::Share(const std::string& text, engine::Node* node) {
    std::vector<std::string> args{text};
    if (node && !kvGame::_googleplay_instant) {
        std::string path = kvGame::_cache_dir + IMAGE_FILE;
        // If the picture fails, the text is still shared alone.
        if (_RenderToFile(node, path)) args.push_back(path);
    }
    kvGame::CallToPlatform("share", args);
    if (kvAnalyticsReporter* analytics = kvAnalyticsReporter::Get()) analytics->ReportEvent("share");
}

bool kvShare::_RenderToFile(engine::Node* node, const std::string& path) {
    kvGraphics* graphics = kvGraphics::Get();
    if (!graphics) return false;
    // The picture has the size of the safe area, not of the full frame, and the casts below drop
    // fractions.
    engine::Size size = graphics->GetScreenSize();
    engine::RenderTexture* texture =
        engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!texture) return false;
    // Drawing must happen between begin and end to land in the texture. The background is cleared
    // to opaque black.
    texture->beginWithClear(0, 0, 0, 1);
    texture->visitNode(node);
    texture->end();
    // Sharing a path that holds no picture would hand the platform a broken file.
    if (!texture->saveToFile(path)) {
        engine::log("kvShare: could not write %s", path.c_str());
        return false;
    }
    return true;
}
