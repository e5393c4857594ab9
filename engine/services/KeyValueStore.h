#pragma once
// Persistent key-value store (SQLite) for integers and booleans.
//
// Writes go into a transaction opened on the first write and committed by
// flush(); a flushed value survives the process being killed. A file that
// is damaged or is not a store (its table of values of another shape too)
// is renamed aside (kept, with a time suffix) and a fresh store starts, so
// progress is never overwritten. A file that cannot be written at start (a
// read-only folder or file system, a full disk, a lock held by another
// program) is read into memory, or one that stops taking writes later is
// left as it was: either is logged once, the saved values are still read,
// and the rest of the run keeps its values in memory.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
public:
    static KeyValueStore& instance();

    KeyValueStore();
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Closes the current file (committing) and opens the one at `path`.
    void setPath(const std::string& path);
    // The file in use; FileUtils::userDataDir() + "/store.sqlite" by default.
    std::string path() const;

    // A missing key, or one holding the other type, reads as `def`.
    int getIntegerForKey(const std::string& key, int def);
    void setIntegerForKey(const std::string& key, int value);
    bool getBoolForKey(const std::string& key, bool def);
    void setBoolForKey(const std::string& key, bool value);

    // Notes the key of every integer or boolean read while set (tests and
    // tools: what a screen's set-up depends on); null stops the noting.
    void setReadTrace(std::vector<std::string>* keys);

    // Commits every write made since the last flush.
    void flush();
    // Commits and closes; the next call opens the file again. After a
    // refused write the values stay in memory instead, until setPath().
    void close();

private:
    enum class Kind : int { Integer = 1, Boolean = 2 };

    bool ensureOpen();
    bool openLocked();
    bool openConnection(const std::string& path, int flags, std::string& why);
    void dropConnection();
    bool startStore(std::string& why, bool& damaged);
    bool openInMemory(const std::string& image, std::string* damage = nullptr);
    bool openUnwritable(const std::string& why);
    std::string copyOfFile();
    void closeLocked();
    bool checkStore(std::string& why, bool& damaged);
    bool kvTableHasItsShape();
    bool createSchema();
    void moveAside(const std::string& why);
    bool prepareStatements();
    bool read(const std::string& key, Kind kind, std::int64_t& out);
    void write(const std::string& key, Kind kind, std::int64_t value);
    bool put(const std::string& key, Kind kind, std::int64_t value, std::string& error);
    bool commitLocked();
    void keepInMemory(const std::string& why);
    bool exec(const char* sql);

    mutable std::mutex mutex_;
    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    // The file refused a write: db_ is an in-memory copy for this run.
    bool unwritable_ = false;
    // Writes since the last commit, replayed into the copy when a commit fails.
    std::map<std::string, std::pair<Kind, std::int64_t>> unsaved_;
    std::vector<std::string>* readTrace_ = nullptr;
};

}  // namespace engine
