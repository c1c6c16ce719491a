/*
 * Turns the cloud save's requests into calls on the kvGPG singleton and passes the outcomes back
 * to the cloud save service. The object is a kvGPG listener from its constructor to its
 * destructor; results arrive through the listener overrides during kvGPG::Update. Without a kvGPG
 * object a request is dropped with no answer and the state queries return false.
 */
#include "kvlib/online/kvCloudSaveGPGInterface.h"

#include "kvlib/online/kvCloudSave.h"
#include "kvlib/online/kvGPG.h"
#include "kvlib/online/kvOnlineText.h"
#include "kvlib/text/kvSafeFormat.h"

#include <cmath>
#include <limits>

kvCloudSaveGPGInterface::kvCloudSaveGPGInterface() {
    kvGPG::AddCallbacks(this);
}

kvCloudSaveGPGInterface::~kvCloudSaveGPGInterface() {
    kvGPG::RemoveCallbacks(this);
}

std::string kvCloudSaveGPGInterface::Description(float playTimeSeconds) {
    // Only whole hours count: 7199 seconds give 1.99 and are cut to 1.
    double hours = std::trunc(static_cast<double>(playTimeSeconds) / 60 / 60);
    long long whole = 0;
    // Zero, negative and NaN play times stay at 0. The cap keeps the cast in range, since
    // converting a double too large for long long is undefined.
    if (hours > 0) whole = hours < 1e15 ? static_cast<long long>(hours) : static_cast<long long>(1e15);
    return kvSafeFormat::Format(kvOnlineText::Get("cloudsave_playtime_hours"), {whole});
}

void kvCloudSaveGPGInterface::SaveToCloud(const Block& bytes, float playTimeSeconds) {
    if (kvGPG* gpg = kvGPG::Get()) gpg->SaveGame(bytes, Description(playTimeSeconds), 0, playTimeSeconds, "");
}

void kvCloudSaveGPGInterface::LoadFromCloud() {
    if (kvGPG* gpg = kvGPG::Get()) gpg->LoadGame("");
}

bool kvCloudSaveGPGInterface::IsConnected() const {
    return kvGPG::Get() && kvGPG::Get()->GetState() == kvGPGConnectionState::CONNECTED;
}

// Not the opposite of IsConnected: while the state is unknown or changing, both are false.
bool kvCloudSaveGPGInterface::IsDisconnected() const {
    return kvGPG::Get() && kvGPG::Get()->GetState() == kvGPGConnectionState::DISCONNECTED;
}

bool kvCloudSaveGPGInterface::IsLoading() const {
    return kvGPG::Get() && kvGPG::Get()->IsLoading();
}

bool kvCloudSaveGPGInterface::IsSaving() const {
    return kvGPG::Get() && kvGPG::Get()->IsSaving();
}

void kvCloudSaveGPGInterface::Connect() {
    if (kvGPG* gpg = kvGPG::Get()) gpg->Connect();
}

void kvCloudSaveGPGInterface::Disconnect() {
    if (kvGPG* gpg = kvGPG::Get()) gpg->Disconnect();
}

void kvCloudSaveGPGInterface::kvGPGGameLoaded(bool success) {
    std::vector<Block> blocks;
    if (success && kvGPG::Get()) blocks.push_back(kvGPG::Get()->GetLoadedBytes());
    LoadingCompleted(blocks, success);
}

void kvCloudSaveGPGInterface::kvGPGConnected(bool success, const std::string& error) {
    // A successful sign-in leaves the last error text as it was.
    if (success) return;
    if (kvCloudSave* service = kvCloudSave::Get())
        service->SetLastError(error.empty() ? kvOnlineText::Get("no_connection") : error);
}

void kvCloudSaveGPGInterface::kvGPGGameSaved(bool success) {
    SavingCompleted(success);
}
