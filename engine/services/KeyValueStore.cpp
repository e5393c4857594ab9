#include "engine/services/KeyValueStore.h"

#include <sqlite3.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

const char* kTag = "KeyValueStore";
// Marks a file as ours ("LUMB").
constexpr int kApplicationId = 0x4C554D42;
// How long a locked file is waited for.
constexpr int kBusyMs = 2000;
// A store file larger than this is not copied into memory (a whole game's
// progress is a few kilobytes).
constexpr std::size_t kMaxCopyBytes = 64 * 1024 * 1024;

// Keys can be any length; log lines show the start only.
std::string shortKey(const std::string& key) {
    return key.size() <= 64 ? key : key.substr(0, 64) + "...";
}

std::string timeSuffix() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool exists(const std::string& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

KeyValueStore& KeyValueStore::instance() {
    static KeyValueStore store;
    return store;
}

KeyValueStore::KeyValueStore() = default;

KeyValueStore::~KeyValueStore() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!unwritable_) commitLocked();
    closeLocked();
}

void KeyValueStore::setPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!unwritable_) commitLocked();
    closeLocked();
    path_ = path;
    openLocked();
}

std::string KeyValueStore::path() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!path_.empty()) return path_;
    return FileUtils::instance().userDataDir() + "/store.sqlite";
}

bool KeyValueStore::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        ENGINE_LOGE(kTag, "store \"%s\": %s failed: %s", path_.c_str(), sql, err ? err : "?");
        sqlite3_free(err);
        return false;
    }
    return true;
}

bool KeyValueStore::ensureOpen() { return db_ != nullptr || openLocked(); }

// Decides whether the open file is a healthy store; creates the table in a
// new, empty database.
bool KeyValueStore::checkStore(std::string& why, bool& damaged) {
    damaged = false;
    sqlite3_stmt* st = nullptr;
    // Only a file SQLite calls damaged or foreign is moved aside; a locked
    // or unreadable one is left alone.
    auto failed = [&]() {
        const int code = sqlite3_errcode(db_) & 0xFF;
        damaged = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
        why = sqlite3_errmsg(db_);
        return false;
    };
    auto single = [&](const char* sql, sqlite3_int64& out) {
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return failed();
        const int rc = sqlite3_step(st);
        const bool ok = rc == SQLITE_ROW;
        if (ok) out = sqlite3_column_int64(st, 0);
        else failed();
        sqlite3_finalize(st);
        st = nullptr;
        return ok;
    };
    sqlite3_int64 appId = 0, tables = 0, kvTables = 0;
    if (!single("PRAGMA application_id", appId)) return false;
    if (!single("SELECT count(*) FROM sqlite_master", tables)) return false;
    if (appId == 0 && tables == 0) return createSchema();
    damaged = true;
    if (appId != kApplicationId) {
        why = "not a store of this game";
        return false;
    }
    if (!single("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'kv'", kvTables)) return false;
    if (kvTables != 1) {
        why = "the table of values is missing";
        return false;
    }
    if (!kvTableHasItsShape()) {
        why = "its table of values has another shape";
        return false;
    }
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) return failed();
    int rc = sqlite3_step(st);
    std::string result;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        result = text ? reinterpret_cast<const char*>(text) : "";
    } else {
        failed();
        sqlite3_finalize(st);
        return false;
    }
    sqlite3_finalize(st);
    if (result != "ok") {
        damaged = true;
        why = "integrity check: " + result.substr(0, 200);
        return false;
    }
    damaged = false;
    return true;
}

// The columns of the table of values, as createSchema makes them.
bool KeyValueStore::kvTableHasItsShape() {
    struct Column {
        const char* name;
        const char* type;
        int primaryKey;
    };
    static const Column kColumns[] = {{"key", "TEXT", 1}, {"kind", "INTEGER", 0}, {"value", "INTEGER", 0}};
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA table_info(kv)", -1, &st, nullptr) != SQLITE_OK) return false;
    std::size_t n = 0;
    bool same = true;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (n >= std::size(kColumns)) {
            same = false;
            break;
        }
        auto text = [&](int col) {
            const unsigned char* t = sqlite3_column_text(st, col);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        const Column& c = kColumns[n++];
        same = same && text(1) == c.name && text(2) == c.type && sqlite3_column_int(st, 3) == 1 &&
               sqlite3_column_int(st, 5) == c.primaryKey;
    }
    sqlite3_finalize(st);
    return same && n == std::size(kColumns);
}

bool KeyValueStore::createSchema() {
    char* err = nullptr;
    const char* sql =
        "BEGIN IMMEDIATE;"
        "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value INTEGER NOT NULL);"
        "PRAGMA application_id = 1280658754;"
        "PRAGMA user_version = 1;"
        "COMMIT;";
    static_assert(kApplicationId == 1280658754);
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        ENGINE_LOGE(kTag, "store \"%s\": cannot create: %s", path_.c_str(), err ? err : "?");
        sqlite3_free(err);
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

void KeyValueStore::moveAside(const std::string& why) {
    std::string base = path_ + ".damaged-" + timeSuffix();
    std::string target = base;
    for (int n = 2; exists(target); ++n) target = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec) {
        ENGINE_LOGE(kTag, "store \"%s\" is damaged (%s) and cannot be moved aside (%s); using a temporary store",
                    path_.c_str(), why.c_str(), ec.message().c_str());
        return;
    }
    // Journal files belong to the damaged file: keep them with it.
    for (const char* side : {"-wal", "-shm", "-journal"}) {
        if (exists(path_ + side)) fs::rename(path_ + side, target + side, ec);
    }
    ENGINE_LOGW(kTag, "store \"%s\" is damaged (%s); kept as \"%s\", starting a fresh store", path_.c_str(),
                why.c_str(), target.c_str());
}

bool KeyValueStore::openConnection(const std::string& p, int flags, std::string& why) {
    if (sqlite3_open_v2(p.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db_, kBusyMs);
    return true;
}

// Drops the connection being opened (its statements too).
void KeyValueStore::dropConnection() {
    sqlite3_finalize(get_);
    sqlite3_finalize(put_);
    get_ = put_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
}

// Makes the checked file ready for use; false when it cannot be: `damaged`
// when its table cannot be used, otherwise the file takes no writes.
bool KeyValueStore::startStore(std::string& why, bool& damaged) {
    damaged = false;
    if (sqlite3_db_readonly(db_, "main") == 1) {
        why = "it opens for reading only";
        return false;
    }
    char* err = nullptr;
    if (sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, &err) != SQLITE_OK) {
        why = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        return false;
    }
    exec("PRAGMA synchronous = FULL");
    if (!prepareStatements()) {
        why = sqlite3_errmsg(db_);
        damaged = true;
        return false;
    }
    return true;
}

bool KeyValueStore::openLocked() {
    if (path_.empty()) path_ = FileUtils::instance().userDataDir() + "/store.sqlite";
    std::error_code ec;
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    const int readWrite = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    bool damaged = false;
    std::string why;
    if (openConnection(path_, readWrite, why) && checkStore(why, damaged) && startStore(why, damaged)) return true;
    dropConnection();
    if (!damaged) return openUnwritable(why);

    moveAside(why);
    if (!exists(path_)) {
        if (openConnection(path_, readWrite, why) && checkStore(why, damaged) && startStore(why, damaged))
            return true;
        dropConnection();
        ENGINE_LOGE(kTag, "store \"%s\": a fresh store cannot be made (%s); this run's progress will not be saved",
                    path_.c_str(), why.c_str());
    }
    // Never write over a file we could not move: this run's values stay
    // in memory.
    return openInMemory("");
}

// A store in memory for the rest of the run: a fresh one, or a copy of
// `image` (a database file's bytes), checked as the file would be. False
// when the copy is damaged (`damage` says how) or memory runs out.
bool KeyValueStore::openInMemory(const std::string& image, std::string* damage) {
    std::string why;
    if (!openConnection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, why)) return false;
    bool ok = false;
    if (!image.empty()) {
        auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
        if (bytes) std::memcpy(bytes, image.data(), image.size());
        bool damaged = false;
        ok = bytes &&
             sqlite3_deserialize(db_, "main", bytes, sqlite3_int64(image.size()), sqlite3_int64(image.size()),
                                 SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) == SQLITE_OK &&
             checkStore(why, damaged);
        if (!ok && damage) *damage = why.empty() ? "it cannot be read" : why;
    } else {
        ok = createSchema();
    }
    if (!ok || !prepareStatements()) {
        if (ok && damage) *damage = sqlite3_errmsg(db_);
        dropConnection();
        return false;
    }
    unwritable_ = true;
    return true;
}

// The file is there but cannot be opened for writing (a read-only folder or
// file system, a full disk, a lock held by another program). Its values are
// read into memory, through a read-only connection or from its bytes, and
// this run's writes stay there.
bool KeyValueStore::openUnwritable(const std::string& why) {
    const std::string image = exists(path_) ? copyOfFile() : std::string();
    std::string damage;
    if (!image.empty() && openInMemory(image, &damage)) {
        ENGINE_LOGW(kTag,
                    "store \"%s\" cannot be written (%s); its saved values are read, but this run's progress will not "
                    "be saved",
                    path_.c_str(), why.c_str());
        return true;
    }
    // A damaged copy cannot be set aside here: the place takes no writes.
    if (!image.empty())
        ENGINE_LOGE(kTag,
                    "store \"%s\" cannot be written (%s) and is damaged (%s); this run's progress will not be saved",
                    path_.c_str(), why.c_str(), damage.c_str());
    else
        ENGINE_LOGE(kTag, "store \"%s\" cannot be opened (%s); this run's progress will not be saved", path_.c_str(),
                    why.c_str());
    return openInMemory("");
}

// The file's database as bytes: through a read-only connection, which also
// reads a write-ahead log left by a killed run, else the file's own bytes
// (a lock or the lack of shared memory can stop the connection). Empty when
// neither works.
std::string KeyValueStore::copyOfFile() {
    std::string why;
    std::string image;
    if (openConnection(path_, SQLITE_OPEN_READONLY, why)) {
        sqlite3_busy_timeout(db_, 0);  // a lock has already been waited for
        sqlite3_int64 size = 0;
        if (unsigned char* bytes = sqlite3_serialize(db_, "main", &size, 0)) {
            image.assign(reinterpret_cast<const char*>(bytes), std::size_t(size));
            sqlite3_free(bytes);
        }
        dropConnection();
    }
    if (image.empty() && FileUtils::readFileAtMost(path_, kMaxCopyBytes, image) != FileUtils::Read::Ok) image.clear();
    // Bytes 18 and 19 say "write-ahead log"; in memory there is none.
    if (image.size() >= 100 && image.compare(0, 16, std::string("SQLite format 3\0", 16)) == 0) {
        if (image[18] == 2) image[18] = 1;
        if (image[19] == 2) image[19] = 1;
    }
    return image;
}

bool KeyValueStore::prepareStatements() {
    const char* getSql = "SELECT kind, value FROM kv WHERE key = ?1";
    const char* putSql =
        "INSERT INTO kv (key, kind, value) VALUES (?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
    return sqlite3_prepare_v2(db_, getSql, -1, &get_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, putSql, -1, &put_, nullptr) == SQLITE_OK;
}

// Drops the connection without committing (callers commit first).
void KeyValueStore::closeLocked() {
    unwritable_ = false;
    unsaved_.clear();
    if (!db_) return;
    sqlite3_finalize(get_);
    sqlite3_finalize(put_);
    get_ = put_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
}

// A refused commit moves the store into memory (see keepInMemory).
bool KeyValueStore::commitLocked() {
    if (!db_ || sqlite3_get_autocommit(db_)) return true;
    char* err = nullptr;
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, &err) == SQLITE_OK) {
        unsaved_.clear();
        return true;
    }
    const std::string why = err ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    keepInMemory(why);
    return false;
}

// The file refused a write. It is rolled back to what it held and never
// written again this run: its contents are copied into memory, this run's
// uncommitted writes are put back on top, and the store goes on there.
void KeyValueStore::keepInMemory(const std::string& why) {
    const char* file = sqlite3_db_filename(db_, "main");
    if (unwritable_ || !file || !*file) {  // already in memory
        ENGINE_LOGE(kTag, "store \"%s\": writing failed: %s", path_.c_str(), why.c_str());
        return;
    }
    ENGINE_LOGE(kTag,
                "store \"%s\" cannot be written (%s); it keeps its saved values, but this run's progress will not be "
                "saved",
                path_.c_str(), why.c_str());
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3* mem = nullptr;
    bool copied = false;
    if (sqlite3_open_v2(":memory:", &mem, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(mem, "main", db_, "main");
        copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
        if (sqlite3_backup_finish(backup) != SQLITE_OK) copied = false;
    }
    std::map<std::string, std::pair<Kind, std::int64_t>> pending = std::move(unsaved_);
    unsaved_.clear();
    sqlite3_finalize(get_);
    sqlite3_finalize(put_);
    get_ = put_ = nullptr;
    sqlite3_close(db_);
    db_ = mem;
    if (!copied) {  // the file cannot be read either: this run's writes on an empty store
        sqlite3_close(db_);
        db_ = nullptr;
        if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
            !createSchema()) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    if (!db_ || !prepareStatements()) {
        closeLocked();
        return;
    }
    unwritable_ = true;
    std::string error;
    for (const auto& [key, entry] : pending)
        if (!put(key, entry.first, entry.second, error))
            ENGINE_LOGE(kTag, "store \"%s\": keeping \"%s\" failed: %s", path_.c_str(), shortKey(key).c_str(),
                        error.c_str());
}

void KeyValueStore::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    // After a refused write, closing would lose this run's values.
    if (unwritable_ || !commitLocked()) return;
    closeLocked();
}

void KeyValueStore::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    commitLocked();
}

bool KeyValueStore::read(const std::string& key, Kind kind, std::int64_t& out) {
    if (!ensureOpen()) return false;
    sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(get_);
    bool found = false;
    if (rc == SQLITE_ROW) {
        const bool typed = sqlite3_column_type(get_, 0) == SQLITE_INTEGER &&
                           sqlite3_column_type(get_, 1) == SQLITE_INTEGER;
        const sqlite3_int64 storedKind = sqlite3_column_int64(get_, 0);
        const sqlite3_int64 v = sqlite3_column_int64(get_, 1);
        const bool inRange = kind == Kind::Integer ? (v >= INT_MIN && v <= INT_MAX) : (v == 0 || v == 1);
        if (typed && storedKind == static_cast<int>(kind) && inRange) {
            out = v;
            found = true;
        } else {
            ENGINE_LOGW(kTag, "key \"%s\" does not hold %s; using the default", shortKey(key).c_str(),
                        kind == Kind::Integer ? "an integer" : "a boolean");
        }
    } else if (rc != SQLITE_DONE) {
        ENGINE_LOGE(kTag, "store \"%s\": reading \"%s\" failed: %s", path_.c_str(), shortKey(key).c_str(),
                    sqlite3_errmsg(db_));
    }
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return found;
}

void KeyValueStore::write(const std::string& key, Kind kind, std::int64_t value) {
    if (!ensureOpen()) {
        ENGINE_LOGE(kTag, "no store: \"%s\" not saved", shortKey(key).c_str());
        return;
    }
    if (!unwritable_) unsaved_.insert_or_assign(key, std::make_pair(kind, value));
    std::string error;
    if (!put(key, kind, value, error)) keepInMemory(error);
}

bool KeyValueStore::put(const std::string& key, Kind kind, std::int64_t value, std::string& error) {
    if (sqlite3_get_autocommit(db_) && sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(put_, 2, static_cast<int>(kind));
    sqlite3_bind_int64(put_, 3, value);
    const bool ok = sqlite3_step(put_) == SQLITE_DONE;
    if (!ok) error = sqlite3_errmsg(db_);
    sqlite3_reset(put_);
    sqlite3_clear_bindings(put_);
    return ok;
}

void KeyValueStore::setReadTrace(std::vector<std::string>* keys) {
    std::lock_guard<std::mutex> lock(mutex_);
    readTrace_ = keys;
}

int KeyValueStore::getIntegerForKey(const std::string& key, int def) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (readTrace_) readTrace_->push_back(key);
    std::int64_t v = 0;
    return read(key, Kind::Integer, v) ? static_cast<int>(v) : def;
}

void KeyValueStore::setIntegerForKey(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    write(key, Kind::Integer, value);
}

bool KeyValueStore::getBoolForKey(const std::string& key, bool def) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (readTrace_) readTrace_->push_back(key);
    std::int64_t v = 0;
    return read(key, Kind::Boolean, v) ? v != 0 : def;
}

void KeyValueStore::setBoolForKey(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    write(key, Kind::Boolean, value ? 1 : 0);
}

}  // namespace engine
