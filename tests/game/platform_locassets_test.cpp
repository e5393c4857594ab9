// Localized assets: the CN folder first, the plain path second; property
// lists read on every request; label texts with the caller's default.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/AssetRoot.h"
#include "engine/core/Label.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "engine/services/PropertyList.h"
#include "game/platform_test_util.h"
#include "platform/LocAssets.h"

namespace {

// Checks how LocAssets finds and reads localized files by writing small property lists into a
// temporary folder that stands in as the asset root. plistArray and plistDict wrap their argument
// in the XML around it, and the tests then ask the LocAssets singleton for paths, arrays or label
// texts. That singleton outlives each test, so label texts change only when ReadLanguageFiles is
// called, and the fixture reloads them on the way out. The last test reads the real asset folder
// instead, when the environment names one.
std::string plistArray(const std::string& item) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array><string>" + item +
           "</string></array></plist>\n";
}

// body is inserted as it stands, so it must already be well-formed key and value elements.
std::string plistDict(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

// Points asset lookups at a fresh temporary folder for each test. LocAssets itself is shared by
// the whole process, so whatever a test loads into it has to be undone in TearDown.
class LocAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        assetRoot_.emplace(dir_.path());
    }
    // The order matters: reading before the override is dropped would load the temporary folder's
    // texts again and leave them to later tests.
    void TearDown() override {
        assetRoot_.reset();  // the labels are read again from the real assets
        LocAssets::getInstance()->ReadLanguageFiles();
    }
    static engine::FileUtils& files() { return engine::FileUtils::instance(); }
    // The "<empty>" marker keeps a list without entries apart from one whose first string is
    // empty.
    static std::string firstString(const engine::ValueVector& v) { return v.empty() ? "<empty>" : v[0].asString(); }

    // Declared before assetRoot_, so the folder still exists when the override is destroyed.
    platform_test::TempDir dir_;
    std::optional<test_support::AssetRootOverride> assetRoot_;
};

TEST_F(LocAssetsTest, LanguageIsFixedToTheCnFolder) {
    EXPECT_EQ(LocAssets::getInstance(), LocAssets::getInstance());
    EXPECT_EQ(LocAssets::getInstance()->languageFolder(), "Localize/CN/");
    EXPECT_EQ(LocAssets::getInstance()->language(), LocAssets::LANGUAGE_CN);
}

TEST_F(LocAssetsTest, LookupOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> files;  // where copies exist
        std::string mapped;
        std::string read;  // first string of the array read
    };
    // Copies under JP and TW are never picked. When neither the CN nor the plain copy exists, as
    // for Stage_6 and Stage_7, the mapped path is still the plain name and reading it gives an
    // empty list.
    const std::vector<Case> cases{
        {"Stage_3.plist", {"Localize/CN/", ""}, "Localize/CN/Stage_3.plist", "Localize/CN/"},
        {"Stage_4.plist", {""}, "Stage_4.plist", "plain"},
        {"Stage_5.plist", {"Localize/JP/", "Localize/TW/", ""}, "Stage_5.plist", "plain"},
        {"Stage_6.plist", {"Localize/JP/", "Localize/TW/"}, "Stage_6.plist", "<empty>"},
        {"Stage_7.plist", {}, "Stage_7.plist", "<empty>"},
        {"Stage_8.plist", {"Localize/CN/"}, "Localize/CN/Stage_8.plist", "Localize/CN/"},
    };
    LocAssets* loc = LocAssets::getInstance();
    for (const auto& c : cases) {
        // Each copy contains the name of its own folder, or "plain", so the string read back tells
        // which file was opened.
        for (const auto& folder : c.files) dir_.write(folder + c.name, plistArray(folder.empty() ? "plain" : folder));
        EXPECT_EQ(loc->GetMappedLocalizedPath(c.name), c.mapped) << c.name;
        EXPECT_EQ(firstString(loc->getValueVectorFromFile(c.name)), c.read) << c.name;
    }
}

// Arrays are not cached: an overwritten file shows at the next request, and a malformed one gives
// an empty list instead of the last good contents.
TEST_F(LocAssetsTest, PropertyListsAreReadAgainOnEveryRequest) {
    LocAssets* loc = LocAssets::getInstance();
    dir_.write("logo_01.plist", plistArray("first"));
    EXPECT_EQ(firstString(loc->getValueVectorFromFile("logo_01.plist")), "first");
    dir_.write("logo_01.plist", plistArray("second"));
    EXPECT_EQ(firstString(loc->getValueVectorFromFile("logo_01.plist")), "second");
    dir_.write("logo_01.plist", "<plist><dict>");  // malformed
    EXPECT_TRUE(loc->getValueVectorFromFile("logo_01.plist").empty());
}

TEST_F(LocAssetsTest, LabelTextsTableThenDefault) {
    dir_.write("label_texts.plist",
               plistDict("<key>HINT_LABEL</key><string></string><key>OPENING_0</key><string>ようこそ</string>"
                         "<key>COUNT</key><integer>5</integer>"));
    LocAssets* loc = LocAssets::getInstance();
    // The singleton may already hold texts from an earlier test, so the new file has to be loaded
    // explicitly.
    loc->ReadLanguageFiles();
    EXPECT_EQ(loc->GetLabelText("HINT_LABEL", "ヒント"), "");  // an empty entry still wins
    EXPECT_EQ(loc->GetLabelText("OPENING_0", "default"), "ようこそ");
    // A value that is not a string is converted, so the integer 5 comes back as "5".
    EXPECT_EQ(loc->GetLabelText("COUNT", "x"), "5");
    EXPECT_EQ(loc->GetLabelText("STAGE_01_0", "既定"), "既定");

    // The CN copy of the file replaces the plain one; a missing file empties the table.
    dir_.write("Localize/CN/label_texts.plist", plistDict("<key>HINT_LABEL</key><string>CN</string>"));
    loc->ReadLanguageFiles();
    EXPECT_EQ(loc->GetLabelText("HINT_LABEL", "d"), "CN");
    // The CN file replaces the table and is not merged into it: OPENING_0 exists only in the plain
    // copy, so the default is returned.
    EXPECT_EQ(loc->GetLabelText("OPENING_0", "d"), "d");
    files().setAssetRoot(dir_.file("nothing-here"));
    loc->ReadLanguageFiles();
    EXPECT_EQ(loc->GetLabelText("HINT_LABEL", "ヒント"), "ヒント");
}

// The two faults are treated differently. Text that is not UTF-8 is dropped, so the caller's
// default applies; text that is too long is kept up to the limit. Each logs one line with its key,
// and the good entry logs nothing.
TEST_F(LocAssetsTest, ALabelTextThatIsNotUtf8OrOverTheLimitIsReportedWithItsKey) {
    // 4096 + 5 gives the 4101 bytes named in the log line.
    const std::string longText(engine::kLabelMaxChars + 5, 'a');
    dir_.write("label_texts.plist", plistDict("<key>HINT_LABEL</key><string>ab\xff</string>"
                                              "<key>OPENING_0</key><string>" + longText + "</string>"
                                              "<key>OPENING_1</key><string>good</string>"));
    LocAssets* loc = LocAssets::getInstance();
    engine::LogCapture log;
    loc->ReadLanguageFiles();
    EXPECT_EQ(loc->GetLabelText("HINT_LABEL", "ヒント"), "ヒント");
    EXPECT_EQ(loc->GetLabelText("OPENING_0", "d"), longText.substr(0, engine::kLabelMaxChars));
    EXPECT_EQ(loc->GetLabelText("OPENING_1", "d"), "good");
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.count("label_texts.plist: \"HINT_LABEL\" is not UTF-8 text"), 1u);
    EXPECT_EQ(log.count("label_texts.plist: \"OPENING_0\" has 4101 bytes, cut to its first 4096 characters"), 1u);
}

// Needs a process in which LocAssets has not been used yet. The child runs SetUp again before the
// statement, so SetUp must not call getInstance, or the table would be read too early.
TEST_F(LocAssetsTest, LabelTextsAreReadOnceByTheFirstInstance) {
    dir_.write("label_texts.plist", plistDict("<key>HINT_LABEL</key><string>one</string>"));
    // In a fresh process the first getInstance reads the file; later edits are not seen.
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // re-run in a new process: no instance yet
    // The child exits with 0 only if the first read gave "one" and the later edit went unseen.
    // std::exit ends it there, so its TearDown does not run.
    EXPECT_EXIT(
        {
            LocAssets* loc = LocAssets::getInstance();
            bool ok = loc->GetLabelText("HINT_LABEL", "d") == "one";
            dir_.write("label_texts.plist", plistDict("<key>HINT_LABEL</key><string>two</string>"));
            ok = ok && LocAssets::getInstance() == loc && loc->GetLabelText("HINT_LABEL", "d") == "one";
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The authored label texts hold every key the screens ask for.
TEST(LabelTextsAsset, HoldsEveryKey) {
    const char* root = std::getenv("LUMBRAVA_ASSETS");
    if (!root) GTEST_SKIP() << "LUMBRAVA_ASSETS is not set";
    engine::ValueMap table = engine::readPlistMap(std::string(root) + "/label_texts.plist");
    std::vector<std::string> keys{"HINT_LABEL"};
    for (int i = 0; i <= 6; ++i) keys.push_back("OPENING_" + std::to_string(i));
    // Pairs of stage number and last index, the last included: {1, 2} stands for STAGE_01_0 to
    // STAGE_01_2.
    const std::pair<int, int> stages[] = {{1, 2}, {2, 5}, {3, 6}, {7, 5}, {8, 1}};
    for (auto [stage, last] : stages)
        for (int i = 0; i <= last; ++i) keys.push_back("STAGE_0" + std::to_string(stage) + "_" + std::to_string(i));
    for (const auto& key : keys) {
        auto it = table.find(key);
        // Ends the test on a missing key, because the iterator is dereferenced next.
        ASSERT_NE(it, table.end()) << key;
        EXPECT_EQ(it->second.getType(), engine::Value::Type::String) << key;
        EXPECT_FALSE(it->second.asString().empty()) << key;
    }
    // The keys are all different and each was found, so equal sizes mean the file holds no extra
    // entry. The total is 1 hint, 7 opening and 24 stage texts, 32 in all.
    EXPECT_EQ(table.size(), keys.size());
}

}  // namespace
