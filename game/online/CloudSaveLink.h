#pragma once

// Connects the save record's cloud hooks to the cloud save service: every save hands its block
// over, and the start-up load hands the cloud copies to the comparison. When the comparison
// adopts a cloud copy, an upload held from before it is dropped, since it holds the poorer
// local save.
struct CloudSaveLink {
    static void Connect();
    static void Disconnect();
};
