#include "engine/services/KeyValueStore.h"

#include <sqlite3.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

const char* kTag = "KeyValueStore";
// Marks a file as ours ("LUMB").
constexpr int kApplicationId = 0x4C554D42;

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

bool KeyValueStore::openLocked() {
    if (path_.empty()) path_ = FileUtils::instance().userDataDir() + "/store.sqlite";
    std::error_code ec;
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    auto openFile = [&](const std::string& p) {
        if (sqlite3_open_v2(p.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            return msg;
        }
        sqlite3_busy_timeout(db_, 2000);
        return std::string();
    };

    bool damaged = false;
    std::string why = openFile(path_);
    bool healthy = why.empty() && checkStore(why, damaged);
    if (!healthy) {
        sqlite3_close(db_);
        db_ = nullptr;
        bool fresh = false;
        if (damaged) {
            moveAside(why);
            if (!exists(path_)) fresh = openFile(path_).empty() && checkStore(why, damaged);
        } else {
            ENGINE_LOGE(kTag, "store \"%s\" cannot be opened (%s); using a temporary store", path_.c_str(),
                        why.c_str());
        }
        if (!fresh) {
            sqlite3_close(db_);
            db_ = nullptr;
            // Never write over a file we could not move: keep this run's
            // values in memory.
            if (!openFile(":memory:").empty() || !createSchema()) {
                sqlite3_close(db_);
                db_ = nullptr;
                return false;
            }
        }
    }
    exec("PRAGMA journal_mode = WAL");
    exec("PRAGMA synchronous = FULL");
    if (!prepareStatements()) {
        ENGINE_LOGE(kTag, "store \"%s\": %s", path_.c_str(), sqlite3_errmsg(db_));
        closeLocked();
        return false;
    }
    return true;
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
    ENGINE_LOGE(kTag, "store \"%s\" cannot be written (%s); it keeps its saved values, this run's stay in memory",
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

int KeyValueStore::getIntegerForKey(const std::string& key, int def) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::int64_t v = 0;
    return read(key, Kind::Integer, v) ? static_cast<int>(v) : def;
}

void KeyValueStore::setIntegerForKey(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    write(key, Kind::Integer, value);
}

bool KeyValueStore::getBoolForKey(const std::string& key, bool def) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::int64_t v = 0;
    return read(key, Kind::Boolean, v) ? v != 0 : def;
}

void KeyValueStore::setBoolForKey(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    write(key, Kind::Boolean, value ? 1 : 0);
}

}  // namespace engine
