#pragma once

#include <string>

// One loadable item: a texture, a sheet, a data file, a set-up function...
// Items live for the whole run; the loader drives them one operation per frame.
class kvContent {
public:
    enum State { LOADING = 0, LOADED = 1, BUSY = 2, UNLOADED = 3 };
    // Length of one progress step, in seconds.
    static constexpr float LOAD_STEP = 0.1f;

    kvContent(std::string name, bool keep = false, float duration = 0);
    virtual ~kvContent() = default;
    kvContent(const kvContent&) = delete;
    kvContent& operator=(const kvContent&) = delete;

    virtual void Load();
    virtual void LoadUpdate(float dt);
    virtual void Unload();
    virtual bool IsLoaded() const { return _state == LOADED; }

    // Load, then step with dt = 0 until loaded.
    void FullLoad();
    unsigned GetNbLoadSteps() const;
    unsigned GetCurLoadStep() const;

    const std::string& GetName() const { return _name; }
    int GetState() const { return _state; }
    bool GetKeep() const { return _keep; }
    float GetElapsed() const { return _elapsed; }
    float GetDuration() const { return _duration; }

protected:
    void _SetState(int state) { _state = state; }
    void _SetElapsed(float elapsed) { _elapsed = elapsed; }

private:
    int _state = UNLOADED;
    std::string _name;
    float _elapsed = 0;
    float _duration;
    bool _keep;
};
