// The key-value store: defaults, round trips, odd keys, crash safety and
// damaged files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/services/FileUtils.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/Log.h"
#include "engine/services/StringUtils.h"
#include "services_test_util.h"

using engine::KeyValueStore;
using engine::LogCapture;
using services_test::TempDir;
namespace fs = std::filesystem;

namespace {

// Runs the key-value store against real files in a temporary directory. Several tests write
// through one store object, flush or close it, then open a second object on the same path, so that
// a value seen there must have come from the file and not from memory. Log lines are counted
// beside the values: normal use is silent, trouble gives a warning. Harder conditions come from
// killing a child process, from writing damaged files by hand, and from a replacement for SQLite's
// file layer that must be in place before the store opens its file.
class ServicesStore : public ::testing::Test {
protected:
    std::string storePath() const { return dir_.file("store.sqlite"); }

    // Files next to the store that were moved aside.
    std::vector<std::string> asideFiles() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_.path())) {
            const std::string name = e.path().filename().string();
            if (name.rfind("store.sqlite.damaged-", 0) == 0) out.push_back(e.path().string());
        }
        return out;
    }

    TempDir dir_;
};

std::string key(const char* text, std::size_t len) { return std::string(text, len); }

}  // namespace

TEST_F(ServicesStore, FreshStoreGivesTheDefaults) {
    KeyValueStore store;
    LogCapture log;
    store.setPath(storePath());
    EXPECT_EQ(store.path(), storePath());
    EXPECT_EQ(store.getIntegerForKey("latestStage", 0), 0);
    EXPECT_EQ(store.getIntegerForKey("lastPlayStageNumber", 1), 1);
    EXPECT_EQ(store.getIntegerForKey("x", -5), -5);
    // The same key answers with either default, so reading must not store the default it hands
    // back.
    EXPECT_TRUE(store.getBoolForKey("sound", true));
    EXPECT_FALSE(store.getBoolForKey("sound", false));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ServicesStore, ValuesRoundTripAndPersistAcrossReopen) {
    struct IntCase { const char* key; int value; };
    const IntCase ints[] = {{"zero", 0}, {"one", 1}, {"minus", -1}, {"max", INT_MAX}, {"min", INT_MIN}, {"item_03", 3}};
    {
        KeyValueStore store;
        store.setPath(storePath());
        for (const auto& c : ints) store.setIntegerForKey(c.key, c.value);
        store.setBoolForKey("sound", false);
        store.setBoolForKey("on", true);
        // Readable before the flush, from the same store.
        for (const auto& c : ints) EXPECT_EQ(store.getIntegerForKey(c.key, 77), c.value) << c.key;
        store.flush();
        // A second write of a key replaces the first.
        store.setIntegerForKey("item_03", 4);
        store.flush();
    }
    KeyValueStore again;
    again.setPath(storePath());
    for (const auto& c : ints) {
        // Compared through std::string, since two char pointers would be compared by address.
        // item_03 was written twice, as 3 and then 4.
        const int expected = std::string(c.key) == "item_03" ? 4 : c.value;
        // A stored value wins over either default, 0 included.
        EXPECT_EQ(again.getIntegerForKey(c.key, 0), expected) << c.key;
        EXPECT_EQ(again.getIntegerForKey(c.key, 1), expected) << c.key;
    }
    EXPECT_FALSE(again.getBoolForKey("sound", true));
    EXPECT_TRUE(again.getBoolForKey("on", false));
}

TEST_F(ServicesStore, CloseCommitsPendingWritesAndTheStoreReopensOnUse) {
    KeyValueStore store;
    store.setPath(storePath());
    store.setIntegerForKey("a", 5);
    // No flush came before this, so the commit has to happen in close.
    store.close();
    EXPECT_EQ(store.getIntegerForKey("a", 0), 5);  // reopened on use
    store.close();

    KeyValueStore other;
    other.setPath(storePath());
    EXPECT_EQ(other.getIntegerForKey("a", 0), 5);
}

TEST_F(ServicesStore, TheProcessWideStoreUsesItsPath) {
    KeyValueStore& store = KeyValueStore::instance();
    EXPECT_EQ(&store, &KeyValueStore::instance());
    store.setPath(storePath());
    store.setIntegerForKey("latestStage", 9);
    store.flush();
    // The shared instance outlives this test, but its file lives in the fixture's directory, so
    // the connection is closed here.
    store.close();
    EXPECT_TRUE(fs::exists(storePath()));
    KeyValueStore reader;
    reader.setPath(storePath());
    EXPECT_EQ(reader.getIntegerForKey("latestStage", 0), 9);
}

TEST_F(ServicesStore, AValueOfTheOtherTypeReadsAsTheDefaultWithALogLine) {
    KeyValueStore store;
    store.setPath(storePath());
    store.setBoolForKey("sound", false);
    store.setIntegerForKey("count", 2);
    {
        LogCapture log;
        // false and 0 are different kinds to the store: the answer is the default 7, not a
        // converted 0.
        EXPECT_EQ(store.getIntegerForKey("sound", 7), 7);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count("sound"), 1u);
    }
    {
        LogCapture log;
        EXPECT_TRUE(store.getBoolForKey("count", true));
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // Writing the other type re-types the key.
    store.setIntegerForKey("sound", 3);
    EXPECT_EQ(store.getIntegerForKey("sound", 0), 3);
}

TEST_F(ServicesStore, OddKeysAreStoredSafely) {
    // Two pairs differ only where careless handling would stop looking: "nul" is the start of the
    // key with a NUL inside, and the two long ones part at character 100001. The key with SQL in
    // it must stay plain data.
    const std::vector<std::string> keys = {
        "",
        "it's",
        "\"quoted\"",
        "'); DROP TABLE kv; --",
        "%s%n%d",
        "键/キー/열쇠",
        "with\nnewline",
        key("nul\0inside", 10),
        "nul",
        std::string(100000, 'k'),
        std::string(100000, 'k') + "x",
    };
    {
        KeyValueStore store;
        store.setPath(storePath());
        for (std::size_t i = 0; i < keys.size(); ++i) store.setIntegerForKey(keys[i], int(i) + 100);
        store.flush();
    }
    KeyValueStore store;
    store.setPath(storePath());
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(store.getIntegerForKey(keys[i], -1), int(i) + 100) << "key #" << i;
    // Same length and same bytes up to the NUL, different at the end: a lookup that stopped at the
    // NUL would find a value here.
    EXPECT_EQ(store.getIntegerForKey(key("nul\0insidX", 10), -1), -1);
}

// A child writes and flushes, tells the parent, then keeps writing without a
// flush; the parent kills it with SIGKILL. Every flushed value must be there
// at the next open.
TEST_F(ServicesStore, FlushedValuesSurviveSigkill) {
    const int rounds = 50;
    for (int round = 0; round < rounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // Both processes open their own store after the fork, because an SQLite connection must
        // not be carried across one.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            KeyValueStore store;
            store.setPath(storePath());
            // In round 0 nothing is stored and the default -1 equals round - 1; later the child
            // must find the value the last round flushed. It leaves with _exit so that the exit
            // handlers inherited from the parent do not run a second time in the child.
            if (store.getIntegerForKey("round", -1) != round - 1) _exit(2);
            store.setIntegerForKey("round", round);
            store.setIntegerForKey(engine::stringFormat("stage_%02d", round), round * 10);
            store.setBoolForKey("odd", round % 2 == 1);
            store.flush();
            const char ready = 'r';
            if (write(fds[1], &ready, 1) != 1) _exit(3);
            for (int i = 0;; ++i) {  // unflushed work in progress when the kill lands
                // Overwrites round with numbers from 100000 up, so an uncommitted write that
                // reached the file would fail the parent's check for round.
                store.setIntegerForKey("round", 100000 + i);
                store.setIntegerForKey(engine::stringFormat("junk_%d", i % 1000), i);
                // After a thousand iterations the child sleeps until a signal comes, so it stops
                // adding work if the parent is slow to kill it.
                if (i % 1000 == 999) pause();
            }
        }
        // The parent's copy of the write end has to go first: while it is open, read would block
        // forever if the child died without writing. With it closed, read returns 0 in that case.
        close(fds[1]);
        char got = 0;
        const ssize_t n = read(fds[0], &got, 1);
        kill(pid, SIGKILL);
        int status = 0;
        // Waits until the child is really gone before the store is opened, so its file locks are
        // released. The assertions follow the clean-up so that a failure leaves no child or
        // descriptor behind.
        waitpid(pid, &status, 0);
        close(fds[0]);
        ASSERT_EQ(n, 1) << "child failed before its flush, round " << round << ", status " << status;
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        KeyValueStore store;
        store.setPath(storePath());
        ASSERT_EQ(store.getIntegerForKey("round", -1), round);
        // The default passed is the opposite of the expected value, so a missing key cannot pass:
        // in round 3 it is false and true is expected.
        EXPECT_EQ(store.getBoolForKey("odd", round % 2 == 0), round % 2 == 1);
        for (int r = 0; r <= round; ++r)
            ASSERT_EQ(store.getIntegerForKey(engine::stringFormat("stage_%02d", r), -1), r * 10) << round;
        store.close();
    }
}

TEST_F(ServicesStore, ADamagedFileIsKeptAsideAndAFreshStoreStarts) {
    // A real store with enough keys to span several pages.
    auto makeStore = [&](const std::string& path) {
        KeyValueStore s;
        s.setPath(path);
        for (int i = 0; i < 500; ++i) s.setIntegerForKey(engine::stringFormat("key_%04d_padding_padding", i), i);
        s.flush();
        s.close();
        return services_test::readAll(path);
    };
    auto foreignDb = [&](const std::string& path) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE saves (id INTEGER); INSERT INTO saves VALUES (1);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return services_test::readAll(path);
    };

    struct Case {
        const char* what;
        std::function<std::string(const std::string&)> make;  // writes the file, returns its bytes
    };
    const Case cases[] = {
        {"text", [&](const std::string&) {
             dir_.write("store.sqlite", "not a database at all");
             return std::string("not a database at all");
         }},
        {"random bytes", [&](const std::string&) {
             std::string b(8192, '\0');
             for (std::size_t i = 0; i < b.size(); ++i) b[i] = char((i * 7919 + 13) & 0xFF);
             dir_.write("store.sqlite", b);
             return b;
         }},
        {"sqlite header then junk", [&](const std::string&) {
             // The length 16 takes in the NUL that ends the SQLite signature. With 4080 more bytes
             // the file is one block of 4096 whose signature is right and whose remaining header
             // fields are junk.
             std::string b("SQLite format 3\0", 16);
             b += std::string(4080, '\x5a');
             dir_.write("store.sqlite", b);
             return b;
         }},
        {"another program's database", foreignDb},
        {"our mark on a table of values of another shape", [&](const std::string& path) {
             // The application_id marks the file as the store's own, so the columns alone must
             // give it away: here there is no kind column.
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             sqlite3_exec(db,
                          "PRAGMA application_id = 1280658754; CREATE TABLE kv (key TEXT, value TEXT);"
                          "INSERT INTO kv VALUES ('latestStage', 'seven');",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
             return services_test::readAll(path);
         }},
        {"a table of values without its key", [&](const std::string& path) {
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             sqlite3_exec(db,
                          "PRAGMA application_id = 1280658754;"
                          "CREATE TABLE kv (key TEXT NOT NULL, kind INTEGER NOT NULL, value INTEGER NOT NULL);",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
             return services_test::readAll(path);
         }},
        {"a table of values with a column more", [&](const std::string& path) {
             // An extra column declared NOT NULL without a default would make an insert that names
             // the other three columns fail.
             sqlite3* db = nullptr;
             sqlite3_open(path.c_str(), &db);
             sqlite3_exec(db,
                          "PRAGMA application_id = 1280658754; CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, "
                          "kind INTEGER NOT NULL, value INTEGER NOT NULL, extra INTEGER NOT NULL);",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
             return services_test::readAll(path);
         }},
        {"store with a damaged page", [&](const std::string& p) {
             std::string b = makeStore(p);
             EXPECT_GT(b.size(), 3 * 4096u);
             // Skips the first 4096 bytes, which hold the SQLite header, so the file still looks
             // like a database when opened and the damage lies further in.
             for (std::size_t i = 4096; i < 3 * 4096; ++i) b[i] = '\xff';
             dir_.write("store.sqlite", b);
             return b;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the last row left, its set-aside file included, or the count of one below
        // would be off.
        for (const auto& f : fs::directory_iterator(dir_.path())) fs::remove(f.path());
        const std::string original = c.make(storePath());

        KeyValueStore store;
        LogCapture log;
        // The log is already capturing when the path is set, and the line is expected before any
        // read: setPath itself opens and checks the file.
        store.setPath(storePath());
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count(storePath()), 1u);

        const auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(services_test::readAll(aside[0]), original) << "the damaged file is kept unchanged";

        // In the damaged-page row this key held 1 in the old file, so -1 shows that nothing is
        // salvaged from it.
        EXPECT_EQ(store.getIntegerForKey("key_0001_padding_padding", -1), -1);
        store.setIntegerForKey("latestStage", 4);
        store.flush();
        EXPECT_EQ(store.getIntegerForKey("latestStage", 0), 4);
        EXPECT_EQ(log.lines().size(), 1u) << "reads and writes go on quietly in the fresh store";
        store.close();

        KeyValueStore reopened;
        LogCapture quiet;
        reopened.setPath(storePath());
        EXPECT_EQ(reopened.getIntegerForKey("latestStage", 0), 4);
        EXPECT_TRUE(quiet.lines().empty());
        // Still one: the fresh store is recognised as good at its next opening and is not moved
        // aside in turn.
        EXPECT_EQ(asideFiles().size(), 1u);
    }
}

TEST_F(ServicesStore, AnEmptyFileIsAFreshStoreAndIsNotMovedAside) {
    // SQLite takes a file of zero bytes for a new, empty database, so there is nothing to keep
    // aside and nothing to log.
    dir_.write("store.sqlite", "");
    KeyValueStore store;
    LogCapture log;
    store.setPath(storePath());
    store.setIntegerForKey("a", 1);
    store.flush();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(asideFiles().empty());
    EXPECT_EQ(store.getIntegerForKey("a", 0), 1);
}

TEST_F(ServicesStore, AnUnusablePlaceGivesAWorkingStoreForThisRun) {
    dir_.write("plainfile", "x");
    KeyValueStore store;
    LogCapture log;
    store.setPath(dir_.file("plainfile/store.sqlite"));  // parent is a file
    EXPECT_GE(log.lines().size(), 1u);
    store.setIntegerForKey("a", 3);
    store.flush();
    EXPECT_EQ(store.getIntegerForKey("a", 0), 3);
    EXPECT_EQ(services_test::readAll(dir_.file("plainfile")), "x");
}

namespace {

// Wraps SQLite's own file layer; while `refusal` is set, every write to a
// file (the store, its journal) fails with that code, as on a full disk or a
// file system gone read-only. Reads go through untouched.
class RefusingFiles {
public:
    // Starts from a copy of the default VFS and replaces only opening and deleting; writes are
    // caught later, in the method table that open gives to a file. Registering with 1 makes this
    // the default, so connections opened from now on pass through it while older ones keep their
    // own. Build it before the store sets its path.
    RefusingFiles() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "refusing";
        // SQLite allocates this many bytes per file: the wrapper first, then room for the real
        // file object right behind it.
        vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &RefusingFiles::open;
        vfs_.xDelete = &RefusingFiles::remove;
        // The file methods receive no VFS pointer, so they reach the switches through this static.
        // It allows one live instance at a time.
        self_ = this;
        sqlite3_vfs_register(&vfs_, 1);
    }
    // Files opened through this object use its VFS and switches, so their connections must be
    // closed before it goes. The original VFS then becomes the default again.
    ~RefusingFiles() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
        self_ = nullptr;
    }
    RefusingFiles(const RefusingFiles&) = delete;
    RefusingFiles& operator=(const RefusingFiles&) = delete;

    // Looked up at every write, so a test can turn refusals on and off while files are open.
    int refusal = SQLITE_OK;
    int refused = 0;  // writes turned away
    // A folder that takes no new file (and lets none go): the store's
    // shared-memory and journal files cannot be made.
    bool noNewFiles = false;
    // A read-only file system: files open for reading only.
    bool readOnly = false;
    // What mapping the shared memory answers (a full disk: SQLITE_IOERR_SHMSIZE).
    int shmRefusal = SQLITE_OK;

private:
    // base must come first, because SQLite passes a pointer to it and the code casts that pointer
    // back to File.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        bool main;  // the database itself, whose shared memory is "-shm"
        char shm[512];
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<RefusingFiles*>(vfs->pAppData);
        auto* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        // Null methods tell SQLite that nothing was opened, so it will not call close after the
        // early return below.
        f->base.pMethods = nullptr;
        f->main = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        std::snprintf(f->shm, sizeof f->shm, "%s-shm", name ? name : "");
        // Files already there can still be opened under noNewFiles; only a missing one that would
        // have to be created is refused. Unnamed temporary files pass.
        const bool present = name && access(name, F_OK) == 0;
        if ((self->noNewFiles || self->readOnly) && (flags & SQLITE_OPEN_CREATE) && name && !present)
            return SQLITE_CANTOPEN;
        // A request to read and write is turned into read-only instead of failing, and the changed
        // flags go back through outFlags so that SQLite knows it.
        if (self->readOnly && (flags & SQLITE_OPEN_READWRITE))
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        const int rc = self->real_->xOpen(self->real_, name, f->real, flags, outFlags);
        if (rc == SQLITE_OK && self->readOnly && outFlags) *outFlags = flags;
        f->base.pMethods = f->real->pMethods ? &kMethods : nullptr;
        return rc;
    }
    static int remove(sqlite3_vfs* vfs, const char* name, int syncDir) {
        auto* self = static_cast<RefusingFiles*>(vfs->pAppData);
        if (self->noNewFiles || self->readOnly) return SQLITE_IOERR_DELETE;
        return self->real_->xDelete(self->real_, name, syncDir);
    }
    // Shared by write and truncate: SQLITE_OK lets the call go on, anything else is counted and
    // returned in its place.
    static int refuse() {
        if (!self_ || self_->refusal == SQLITE_OK) return SQLITE_OK;
        ++self_->refused;
        return self_->refusal;
    }
    static int shmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
        auto* f = reinterpret_cast<File*>(file);
        // The forced answer comes first. Otherwise, when no file may be created, mapping is
        // refused only if the -shm file is missing; one left by a killed run can still be mapped.
        if (self_ && self_->shmRefusal != SQLITE_OK) return self_->shmRefusal;
        if (self_ && (self_->noNewFiles || self_->readOnly) && access(f->shm, F_OK) != 0) return SQLITE_CANTOPEN;
        return real(file)->pMethods->xShmMap(real(file), page, size, extend, out);
    }

    static const sqlite3_io_methods kMethods;
    static RefusingFiles* self_;
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
};

RefusingFiles* RefusingFiles::self_ = nullptr;

// The entries are positional and must follow the order of sqlite3_io_methods. Version 3 tells
// SQLite that the shared-memory and fetch entries at the end are present. Only write and truncate
// consult refuse; syncs and locks pass straight through.
const sqlite3_io_methods RefusingFiles::kMethods = {
    3,
    [](sqlite3_file* f) {
        const int rc = real(f)->pMethods->xClose(real(f));
        f->pMethods = nullptr;
        return rc;
    },
    [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), buf, n, at); },
    [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
        if (const int rc = refuse()) return rc;
        return real(f)->pMethods->xWrite(real(f), buf, n, at);
    },
    [](sqlite3_file* f, sqlite3_int64 size) {
        if (const int rc = refuse()) return rc;
        return real(f)->pMethods->xTruncate(real(f), size);
    },
    [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
    [](sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); },
    [](sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); },
    [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
    [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
    [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
    &RefusingFiles::shmMap,
    [](sqlite3_file* f, int offset, int n, int flags) {
        return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    },
    [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
    [](sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); },
    [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return real(f)->pMethods->xFetch(real(f), at, n, out); },
    [](sqlite3_file* f, sqlite3_int64 at, void* p) { return real(f)->pMethods->xUnfetch(real(f), at, p); },
};

}  // namespace

// The file stops taking writes mid-run: one log line, this run reads back
// everything it wrote, and the file keeps what it held before.
TEST_F(ServicesStore, AFileThatStopsTakingWritesKeepsItsValuesAndTheRunGoesOnInMemory) {
    struct Case {
        const char* what;
        int refusal;
    };
    const Case cases[] = {{"disk full", SQLITE_FULL}, {"write error", SQLITE_IOERR_WRITE},
                          {"read-only", SQLITE_READONLY}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& f : fs::directory_iterator(dir_.path())) fs::remove(f.path());
        // Built before the store, so the store's file is opened through it, and destroyed after
        // the store, which lives in the inner block.
        RefusingFiles files;
        {
            KeyValueStore store;
            store.setPath(storePath());
            store.setIntegerForKey("latestStage", 3);
            store.setBoolForKey("sound", true);
            store.flush();
            store.setIntegerForKey("unflushed", 1);  // not yet committed when the refusals start

            LogCapture log;
            // The file holds stage 3 and sound true at this point; what is written from here on
            // must live in memory only.
            files.refusal = c.refusal;
            store.setIntegerForKey("latestStage", 4);
            store.setBoolForKey("sound", false);
            store.flush();
            for (int i = 0; i < 20; ++i) store.setIntegerForKey(engine::stringFormat("stage_%02d", i), i);
            store.flush();
            store.setIntegerForKey("latestStage", 5);
            store.close();  // keeps this run's values
            store.flush();

            // Without a refused write the test would prove nothing, as the values could have gone
            // to the file.
            EXPECT_GT(files.refused, 0);
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.count(storePath()), 1u);
            EXPECT_EQ(store.getIntegerForKey("latestStage", 0), 5);
            EXPECT_FALSE(store.getBoolForKey("sound", true));
            EXPECT_EQ(store.getIntegerForKey("unflushed", 0), 1);
            for (int i = 0; i < 20; ++i)
                EXPECT_EQ(store.getIntegerForKey(engine::stringFormat("stage_%02d", i), -1), i) << i;

            files.refusal = SQLITE_OK;  // writable again: still nothing goes on top of the saved values
            store.setIntegerForKey("latestStage", 6);
            store.flush();
            EXPECT_EQ(store.getIntegerForKey("latestStage", 0), 6);
            EXPECT_EQ(log.lines().size(), 1u);
        }
        EXPECT_TRUE(asideFiles().empty());
        KeyValueStore reader;
        LogCapture quiet;
        reader.setPath(storePath());
        // 3 is the last value committed before the refusals; 4, 5 and 6 were held in memory, and
        // unflushed and stage_00 give the default.
        EXPECT_EQ(reader.getIntegerForKey("latestStage", 0), 3);
        EXPECT_TRUE(reader.getBoolForKey("sound", false));
        EXPECT_EQ(reader.getIntegerForKey("unflushed", -1), -1);
        EXPECT_EQ(reader.getIntegerForKey("stage_00", -1), -1);
        EXPECT_TRUE(quiet.lines().empty());
    }
}

namespace {

// A store with progress in it, as a finished run leaves it (`open`: as a
// killed one does, its last writes still in the write-ahead log).
void makeStoreWithProgress(const std::string& path, bool killed, sqlite3** stillOpen) {
    KeyValueStore store;
    store.setPath(path);
    store.setIntegerForKey("latestStage", 7);
    store.setBoolForKey("sound", false);
    store.flush();
    store.close();
    // stillOpen is written only for a killed run; the caller then owns the connection and has to
    // close it.
    if (!killed) return;
    // Another connection writes and keeps the file open: its values stay in
    // the log until the connection goes.
    sqlite3_open(path.c_str(), stillOpen);
    // Turning automatic checkpoints off keeps the update in the log: the database file says 7,
    // while a reader that takes the log into account gets 9.
    sqlite3_exec(*stillOpen, "PRAGMA wal_autocheckpoint = 0;"
                 "UPDATE kv SET value = 9 WHERE key = 'latestStage';",
                 nullptr, nullptr, nullptr);
}

}  // namespace

// The folder cannot be written (read-only, full) or the file is locked by
// another program: the saved progress is still shown, this run's writes are
// kept in memory, and one warning says they will not be saved.
TEST_F(ServicesStore, AStoreThatCannotBeWrittenAtStartShowsItsValuesAndKeepsThisRunsInMemory) {
    struct Case {
        const char* what;
        bool killed;     // the last run was killed: values in the write-ahead log
        int stage;       // the latestStage it holds
        std::function<void(RefusingFiles&)> condition;
    };
    sqlite3* holder = nullptr;  // the other program's connection
    const Case cases[] = {
        {"read-only folder", false, 7, [](RefusingFiles& f) { f.noNewFiles = true; }},
        {"read-only file system", false, 7, [](RefusingFiles& f) { f.readOnly = true; }},
        {"read-only file system after a kill", true, 9, [](RefusingFiles& f) { f.readOnly = true; }},
        {"full disk", false, 7, [](RefusingFiles& f) {
             f.shmRefusal = SQLITE_IOERR_SHMSIZE;
             f.refusal = SQLITE_FULL;
         }},
        {"locked by another program", false, 7, [&](RefusingFiles&) {
             // Opened while the refusing layer is the default, so this connection has to be closed
             // before that layer is destroyed, which the end of the block does. The open
             // transaction holds the exclusive lock until then.
             sqlite3_open(storePath().c_str(), &holder);
             sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& f : fs::directory_iterator(dir_.path())) fs::remove(f.path());
        sqlite3* killedRun = nullptr;
        makeStoreWithProgress(storePath(), c.killed, &killedRun);
        if (killedRun) {
            // Its files as the kill left them: the database, its log and its shared memory.
            for (const char* side : {"", "-wal", "-shm"})
                fs::copy_file(storePath() + side, storePath() + side + ".kept");
            // Closing the last connection folds the log into the database and deletes it, so the
            // copies were taken before and are put back after.
            sqlite3_close(killedRun);
            for (const char* side : {"", "-wal", "-shm"}) {
                fs::remove(storePath() + side);
                if (fs::exists(storePath() + side + ".kept"))
                    fs::rename(storePath() + side + ".kept", storePath() + side);
            }
        }
        const std::string before = services_test::readAll(storePath());
        {
            // Created after the set-up, which had to write normally, and before the store, which
            // has to open under the condition.
            RefusingFiles files;
            c.condition(files);
            KeyValueStore store;
            LogCapture log;
            store.setPath(storePath());
            // Reading has to take the log into account: the row with the kill must give 9, not the
            // 7 in the main file.
            EXPECT_EQ(store.getIntegerForKey("latestStage", 0), c.stage);
            EXPECT_FALSE(store.getBoolForKey("sound", true));
            store.setIntegerForKey("latestStage", 8);
            store.setIntegerForKey("stage_01", 1);
            store.flush();
            EXPECT_EQ(store.getIntegerForKey("latestStage", 0), 8);
            EXPECT_EQ(store.getIntegerForKey("stage_01", 0), 1);
            store.close();  // keeps this run's values
            EXPECT_EQ(store.getIntegerForKey("latestStage", 0), 8);
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.count(storePath()), 1u);
            EXPECT_EQ(log.count("this run's progress will not be saved"), 1u) << log.lines()[0].text;
            if (holder) {
                sqlite3_close(holder);
                holder = nullptr;
            }
        }
        EXPECT_TRUE(services_test::readAll(storePath()) == before) << "the file is left as it was";
        EXPECT_TRUE(asideFiles().empty());
        KeyValueStore reader;
        LogCapture quiet;
        reader.setPath(storePath());
        // With the layer gone the file opens normally, and the run's 8 must not have reached it.
        EXPECT_EQ(reader.getIntegerForKey("latestStage", 0), c.stage);
        EXPECT_EQ(reader.getIntegerForKey("stage_01", 0), 0);
        EXPECT_TRUE(quiet.lines().empty());
    }

    // Locked, and its table of values of another shape: it cannot be set
    // aside, so this run starts fresh in memory and the file stays as it is.
    for (const auto& f : fs::directory_iterator(dir_.path())) fs::remove(f.path());
    sqlite3_open(storePath().c_str(), &holder);
    sqlite3_exec(holder, "PRAGMA application_id = 1280658754; CREATE TABLE kv (key TEXT, value TEXT);"
                 "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr);
    const std::string before = services_test::readAll(storePath());
    {
        KeyValueStore store;
        LogCapture log;
        store.setPath(storePath());
        store.setIntegerForKey("latestStage", 2);
        EXPECT_EQ(store.getIntegerForKey("latestStage", 0), 2);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count("is damaged (its table of values has another shape); this run's progress will not be saved"),
                  1u)
            << log.lines()[0].text;
    }
    sqlite3_close(holder);
    EXPECT_TRUE(services_test::readAll(storePath()) == before);
    EXPECT_TRUE(asideFiles().empty());
}

// What a screen's set-up read: every read is noted, present or not, and
// writes are not; once stopped, nothing more.
TEST_F(ServicesStore, ReadsAreNotedWhileATraceIsSet) {
    KeyValueStore store;
    store.setPath(storePath());
    store.setIntegerForKey("a", 3);
    std::vector<std::string> read;
    // The store adds to this vector through the pointer, so the vector must live until the trace
    // is set back to null; as the later local, it is destroyed before the store.
    store.setReadTrace(&read);
    store.getIntegerForKey("a", 0);
    store.getIntegerForKey("missing", 0);
    store.setIntegerForKey("written", 1);
    store.getBoolForKey("sound", true);
    store.setReadTrace(nullptr);
    store.getIntegerForKey("after", 0);
    // Names come in order of reading. missing is there although nothing was stored under it;
    // written and after are not.
    EXPECT_EQ(read, (std::vector<std::string>{"a", "missing", "sound"}));
}
