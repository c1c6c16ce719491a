#pragma once

#include <vector>

class kvContent;

using kvContentList = std::vector<kvContent*>;

// Registry of every content item of the application. It does not own them.
class kvContents {
public:
    static kvContents* Get() { return _instance; }

    kvContents();
    ~kvContents();
    kvContents(const kvContents&) = delete;
    kvContents& operator=(const kvContents&) = delete;

    void Add(kvContent* content) { _contents.push_back(content); }
    const kvContentList& GetList() const { return _contents; }
    kvContentList& GetList() { return _contents; }

private:
    static kvContents* _instance;
    kvContentList _contents;
};
