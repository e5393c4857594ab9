// The hint window, hint unlocking through the host's rewarded video, the
// hint pages, the tutorial and the in-scene dialogue, driven through taps
// and the host's real entry points.

#include <string>
#include <vector>

#include "engine/core/Action.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "platform/HostCallbacks.h"
#include "platform/LabelAttributedBMFont.h"
#include "platform/LocAssets.h"
#include "play/items/HintTable.h"
#include "play/items/HintWindow.h"
#include "play_fixture.h"
#include "scenes/StageSelect.h"

using namespace engine;

namespace {

using play_test::PlayTest;
using front_test::plistArray;
using front_test::plistLine;

// Room 6 (entered through a door: no tutorial) reads "hint_07_N.plist" and
// stores its unlocks under "61", "62" and "63".
constexpr int kRoom = 6;
const Vec2 kHintButton(582.5f, 1040);
const Vec2 kWindowCentre(320, 568);

// The choice buttons in a row at (320, 818): hints 1 to 3, then back.
Vec2 choice(int k) { return Vec2(95 + 150.0f * float(k - 1), 818); }
// The back button is the fourth place in the row, so `choice(kBack)` is (95 + 150 * 3, 818) =
// (545, 818).
constexpr int kBack = 4;

// Drives the hint window of a room with taps, polls and posted host answers. Requests for a video
// are only recorded, so a test decides when an answer comes, what it names and whether it comes at
// all.
class HintTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        host->registerVoidInt("displayRewardAd", "(I)V", [this](std::int32_t n) { videoRequests.push_back(n); });
    }

    // Each call runs a new scene, entered as through a door and with an empty room file. A scene
    // pointer from an earlier call must be replaced by the one returned here.
    GamePlayScene* openRoom(int room = kRoom) {
        GamePlayScene* p = openReady(room);
        EXPECT_NE(p, nullptr);
        return p;
    }

    // Down and up on two frames; the up (where buttons act) is the last frame run.
    void tapAt(Vec2 point) { harness->tap(point); }

    // Taps the HUD's hint button and waits for the first poll to open the
    // window's buttons.
    Node* openWindow(GamePlayScene* p) {
        tapAt(kHintButton);
        harness->advanceSeconds(0.5);
        EXPECT_TRUE(p->buttonsEnabled);
        return p->getChildByTag(play::kHintLayerTag);
    }

    // Runs until a poll reopens the gate: the frame after it is a poll frame.
    void syncToPoll(GamePlayScene* p) {
        // A poll shows itself only by setting `buttonsEnabled` again, so the flag is cleared and
        // the frames are run one by one until it returns. The cap of 40 frames ends the loop if no
        // poll comes.
        p->buttonsEnabled = false;
        for (int i = 0; i < 40 && !p->buttonsEnabled; ++i) harness->advanceFrames(1);
        ASSERT_TRUE(p->buttonsEnabled);
    }

    // Chooses a locked hint and waits for its video request.
    void askFor(GamePlayScene* p, int hint) {
        tapAt(choice(hint));
        // The request leaves 0.6 s after the tap, so a shorter wait would find `videoRequests`
        // without it. The ASSERT below leaves this helper only; the calling test runs on.
        harness->advanceSeconds(0.6);
        ASSERT_FALSE(videoRequests.empty());
        EXPECT_EQ(videoRequests.back(), hint);
        EXPECT_EQ(p->askedHint, hint);
    }

    // The 07 is the hint level of room 6, not its index, so `hintFile(2, body)` replaces
    // "hint_07_2.plist". The tests call it before they open the room.
    void hintFile(int hint, const std::string& body) {
        overrideAsset("hint_07_" + std::to_string(hint) + ".plist", plistArray(body));
    }

    // A missing window and a missing label each give a text of their own, so neither can pass for
    // a page that is shown but empty, which gives "".
    static std::string pageText(GamePlayScene* p) {
        if (!p->hintWindow) return "<no window>";
        auto* label = dynamic_cast<Label*>(p->hintWindow->getChildByTag(play::kLabelTag));
        return label ? label->getString() : "<no label>";
    }

    // Counts direct children only, and gives 0 for a null parent. `getChildByTag` hands back a
    // single node, so only a count can tell that a second one with the same tag was left in place.
    static std::size_t childrenTagged(const Node* parent, int tag) {
        std::size_t n = 0;
        if (parent)
            for (Node* c : parent->getChildren())
                if (c->getTag() == tag) ++n;
        return n;
    }

    // Makes the body of a hint file with numbered texts, each spoken by speaker 2: `lines(3)`
    // holds "page 1", "page 2" and "page 3". The number on the page then tells how far the taps
    // have turned.
    static std::string lines(int count, const std::string& prefix = "page ") {
        std::string body;
        for (int i = 1; i <= count; ++i) body += plistLine(2, 1, prefix + std::to_string(i));
        return body;
    }

    // The hint numbers the host was asked to show a video for, oldest first. It is not cleared
    // during a test, so comparing the whole list also proves that no request was made twice.
    std::vector<int> videoRequests;
};

// --- the hint level table ---------------------------------------------------------

TEST(HintTable, EveryRoomHasItsLevelFileTitleAndKeys) {
    // Expected level for every room index 0 to 45; 0 for room 40.
    const int kLevels[46] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 14, 14, 15, 13,
                             17, 18, 19, 20, 20, 16, 16, 16, 16, 21, 21, 21, 21, 21, 21, 21,
                             21, 21, 21, 21, 21, 21, 21, 21, 0,  22, 22, 23, 23, 23};
    // The level is room + 1 only up to room 11. After that rooms share levels and the order
    // breaks: rooms 12 and 13 are both 14, room 15 is 13, and rooms 25 to 39 are all 21.
    for (int room = 0; room <= 45; ++room) EXPECT_EQ(play::hintLevel(room), kLevels[room]) << "room " << room;
    EXPECT_EQ(play::hintLevel(-1), 0);
    EXPECT_EQ(play::hintLevel(46), 0);

    // File and title picture go by level, the key by room. Room 13, hint 2 has level 14, so it
    // reads "hint_14_2.plist" and "h_g_14b.png" but stores "132", the room followed by the hint.
    // Rooms that share a file therefore keep separate unlocks. The hint is one digit, 1 to 3, so
    // "111" can only be room 11, hint 1. The title letters are a, b and s for hints 1, 2 and 3.
    struct Case {
        int room, hint;
        const char *file, *title, *key;
    };
    const Case kCases[] = {
        {0, 1, "hint_01_1.plist", "h_g_1a.png", "01"},   {5, 3, "hint_06_3.plist", "h_g_6s.png", "53"},
        {11, 1, "hint_12_1.plist", "h_g_12a.png", "111"}, {12, 1, "hint_14_1.plist", "h_g_14a.png", "121"},
        {13, 2, "hint_14_2.plist", "h_g_14b.png", "132"}, {14, 1, "hint_15_1.plist", "h_g_15a.png", "141"},
        {15, 3, "hint_13_3.plist", "h_g_13s.png", "153"}, {24, 1, "hint_16_1.plist", "h_g_16a.png", "241"},
        {39, 2, "hint_21_2.plist", "h_g_21b.png", "392"}, {45, 2, "hint_23_2.plist", "h_g_23b.png", "452"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(play::hintFile(c.room, c.hint), c.file) << c.room;
        EXPECT_EQ(play::hintTitlePicture(c.room, c.hint), c.title) << c.room;
        EXPECT_EQ(play::hintKey(c.room, c.hint), c.key) << c.room;
    }
    // No names exist for room 40, whose level is 0, nor for a hint beyond 3; both give an empty
    // string.
    EXPECT_EQ(play::hintFile(40, 1), "");
    EXPECT_EQ(play::hintTitlePicture(3, 4), "");
}

TEST_F(HintTest, EveryTitlePictureOfEveryRoomIsAnAsset) {
    // Room 40 has no hints, so the inner loop's condition skips it; an empty name would otherwise
    // be looked up as a file.
    for (int room = 0; room <= 45; ++room)
        for (int hint = 1; hint <= 3 && room != 40; ++hint)
            EXPECT_TRUE(FileUtils::instance().isFileExist(play::hintTitlePicture(room, hint))) << room << "/" << hint;
}

// --- the window -----------------------------------------------------------------

TEST_F(HintTest, WindowOpensOverTheRoomAndTheBackButtonClosesIt) {
    GamePlayScene* p = openRoom();
    tapAt(kHintButton);
    EXPECT_EQ(playedEffects("hint_pushed.mp3"), 2u);
    Node* w = p->getChildByTag(play::kHintLayerTag);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w, p->hintWindow);
    EXPECT_EQ(w->getLocalZOrder(), 110);
    EXPECT_EQ(p->hintWindowOpen, 1);
    for (int tag : {play::kHintBackdropTag, play::kNameBoxTag, play::kPortraitLeftTag, play::kPortraitRightTag,
                    play::kHintTapGuardTag, play::kHintChoiceMenuTag, play::kLabelTag})
        EXPECT_NE(w->getChildByTag(tag), nullptr) << tag;
    EXPECT_EQ(dynamic_cast<Label*>(w->getChildByTag(play::kLabelTag))->getString(),
              LocAssets::getInstance()->GetLabelText("HINT_LABEL", "?"));

    // Before the first poll the back button does nothing.
    tapAt(choice(kBack));
    EXPECT_EQ(p->hintWindowOpen, 1);
    EXPECT_EQ(playedEffects("click2.mp3"), 0u);

    harness->advanceSeconds(0.5);
    // The tap guard takes a tap on the HUD's back button.
    tapAt(Vec2(457.5f, 1040));
    // The wait gives a scene change time to happen, had the tap got through to the button under
    // the guard.
    harness->advanceSeconds(1.2);
    EXPECT_EQ(GamePlayScene::sharedScene(), p);
    EXPECT_EQ(sceneChanges(), 0u);

    tapAt(choice(kBack));
    // Closing has two stages. The flag falls on the frame of the tap, while the node stays in the
    // room for 41 more frames and goes on the 42nd. Only then are the scene's pointers to the
    // window's parts null.
    EXPECT_EQ(p->hintWindowOpen, 0);
    EXPECT_EQ(p->nextPageArrow->getOpacity(), 0);
    harness->advanceFrames(41);
    EXPECT_NE(p->getChildByTag(play::kHintLayerTag), nullptr);
    harness->advanceFrames(1);
    EXPECT_EQ(p->getChildByTag(play::kHintLayerTag), nullptr);
    EXPECT_EQ(p->hintWindow, nullptr);
    EXPECT_EQ(p->hintChoiceMenu, nullptr);
    EXPECT_EQ(p->nextPageArrow, nullptr);
    EXPECT_TRUE(p->buttonsEnabled);

    // The room is free again: the hint button opens a new window.
    openWindow(p);
    EXPECT_NE(p->getChildByTag(play::kHintLayerTag), nullptr);
    // Opening again must build one layer and not add to an old one, which the lookup by tag above
    // could not tell apart.
    EXPECT_EQ(childrenTagged(p, play::kHintLayerTag), 1u);
}

// --- unlocking ----------------------------------------------------------------------

TEST_F(HintTest, AnUnlockedHintOpensAtOnceWithoutAVideo) {
    hintFile(2, lines(2));
    setKey("62", 1);
    GamePlayScene* p = openRoom();
    openWindow(p);
    tapAt(choice(2));
    EXPECT_EQ(p->shownHint, 2);
    EXPECT_EQ(pageText(p), "page 1");
    EXPECT_EQ(p->hintTitleSprite->getFileName(), "h_g_7b.png");
    // Longer than the 0.6 s after which a video would be requested, so a request that was merely
    // delayed would be seen here.
    harness->advanceSeconds(1);
    EXPECT_TRUE(videoRequests.empty());
}

TEST_F(HintTest, ABoughtHintOpensAndStaysUnlockedInThatRoomOnly) {
    hintFile(2, lines(2));
    GamePlayScene* p = openRoom();
    openWindow(p);
    tapAt(choice(2));
    harness->advanceSeconds(0.55);
    EXPECT_TRUE(videoRequests.empty());  // 0.6 s after the tap
    harness->advanceSeconds(0.05);
    ASSERT_EQ(videoRequests, std::vector<int>{2});
    EXPECT_EQ(p->shownHint, 0);

    host_callbacks::postAddReward(2);
    // The answer is not acted on inside `postAddReward`. It waits for the window's next poll,
    // which falls within this half second, and the poll then stores the key and shows the hint.
    harness->advanceSeconds(0.5);
    EXPECT_EQ(p->shownHint, 2);
    EXPECT_EQ(pageText(p), "page 1");
    EXPECT_EQ(key("62"), 1);
    EXPECT_EQ(key("61"), 0);

    // Room 5 shares no file with room 6, but rooms 25 and 26 share one:
    // each still buys its own.
    setKey("251", 1);
    EXPECT_EQ(key("261"), 0);
}

// One row of the unlock table: which hint is asked for, what happens to the window before the host
// answers, the answers themselves, and the outcome expected. `shown` also says which key must be
// stored, and an answer that is not accepted must be logged.
struct UnlockCase {
    const char* name;
    int ask;                   // the hint asked for, 0 for none
    std::vector<int> answers;  // the host's answers, in order
    // With WindowOpen the answers reach the window that asked. AfterClosing closes it first, and
    // AfterADoor opens the room again with a new window. AfterClosingAcceptedFirst posts only the
    // first answer, closes the window while that reward is pending, and does not read `logged`.
    enum When { WindowOpen, AfterClosing, AfterADoor, AfterClosingAcceptedFirst } when;
    int shown;                 // the hint shown at the end, 0 for none
    const char* logged;        // the log line each refused answer writes
};

class UnlockCases : public HintTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(UnlockCases, AnAnswerToAVideoAskedForUnlocksTheHintItNames) {
    const UnlockCase& c = GetParam();
    // Each hint gets its own text, so the page itself proves which file was read: hint 2 must
    // begin with "hint2 1".
    for (int h = 1; h <= 3; ++h) hintFile(h, lines(2, "hint" + std::to_string(h) + " "));
    GamePlayScene* p = openRoom();
    openWindow(p);
    if (c.ask) askFor(p, c.ask);

    // Starts after the request, so the counts below cover what the answers cause and nothing
    // logged while the room and window opened.
    LogCapture log;
    std::size_t refused = 0;
    if (c.when == UnlockCase::AfterClosingAcceptedFirst) {
        // Accepted, then the window closes before the poll acts on it.
        syncToPoll(p);
        // Posted just after a poll, so nearly a whole poll interval is left in which the reward
        // stays pending and the back button can be tapped. Posted at a random moment, it might be
        // acted on before the window closes.
        host_callbacks::postAddReward(c.answers.front());
        harness->advanceFrames(2);
        EXPECT_TRUE(p->rewardPending);
        tapAt(choice(kBack));
        harness->advanceSeconds(1);
        EXPECT_EQ(log.count("after its window closed"), 1u);
    } else {
        if (c.when == UnlockCase::AfterClosing) {
            tapAt(choice(kBack));
            harness->advanceSeconds(1);
            EXPECT_EQ(p->hintWindow, nullptr);
        }
        if (c.when == UnlockCase::AfterADoor) {
            // The new scene has asked for nothing itself, so an answer to the old scene's request
            // must be refused here even though a hint window is open.
            p = openRoom();
            openWindow(p);
        }
        // The wait lets a poll pass between answers, so each is judged on its own. With {1, 1} the
        // first uses up the request and the second finds none. With {0, 2} the 0 names no hint and
        // leaves the request open, so the 2 is still accepted.
        for (int a : c.answers) {
            host_callbacks::postAddReward(a);
            harness->advanceSeconds(0.6);
        }
        refused = log.count(c.logged);
    }

    EXPECT_EQ(p->shownHint, c.shown);
    // The key follows the hint named in the answer, not the one asked for. Asking for 3 and
    // getting 2 stores "62" and leaves "63" at 0.
    for (int h = 1; h <= 3; ++h)
        EXPECT_EQ(key(play::hintKey(kRoom, h).c_str()), h == c.shown ? 1 : 0) << "hint " << h;
    if (c.shown) {
        EXPECT_EQ(pageText(p), "hint" + std::to_string(c.shown) + " 1");
        EXPECT_EQ(childrenTagged(p->hintWindow, play::kHintPageTapTag), 1u);
    }
    if (c.when != UnlockCase::AfterClosingAcceptedFirst) {
        // A row has at most one accepted answer, and the rest must each write one log line.
        // "Twice" has 2 answers and 1 accepted, so 1 line; "NoSuchHint" has 1 and none accepted,
        // also 1; "Rewarded" expects 0.
        const std::size_t accepted = c.shown ? 1 : 0;
        EXPECT_EQ(refused, c.answers.size() - accepted);
    }
    // However the answer ended, no hint state is left behind in an open window.
    if (c.when == UnlockCase::AfterClosing || c.when == UnlockCase::AfterClosingAcceptedFirst) {
        EXPECT_EQ(p->hintWindowOpen, 0);
        openWindow(p);
        EXPECT_EQ(p->shownHint, 0);
        // The arrow appears 1 s after a first page is shown, so after 1.5 s a page left over from
        // the closed window would have brought it up.
        harness->advanceSeconds(1.5);
        EXPECT_EQ(p->nextPageArrow->getOpacity(), 0);
    }
}

// The name in each row becomes part of the test's name, so it must be unique and made of letters
// and digits only.
INSTANTIATE_TEST_SUITE_P(
    Hints, UnlockCases,
    ::testing::Values(UnlockCase{"Rewarded", 3, {3}, UnlockCase::WindowOpen, 3, "ignored"},
                      UnlockCase{"Refused", 2, {0}, UnlockCase::WindowOpen, 0, "names no hint"},
                      UnlockCase{"RefusedThenRewarded", 2, {0, 2}, UnlockCase::WindowOpen, 2, "names no hint"},
                      UnlockCase{"AnotherHint", 3, {2}, UnlockCase::WindowOpen, 2, "ignored"},
                      UnlockCase{"NoSuchHint", 2, {7}, UnlockCase::WindowOpen, 0, "names no hint"},
                      UnlockCase{"NeverAsked", 0, {1}, UnlockCase::WindowOpen, 0, "no video asked for"},
                      UnlockCase{"Twice", 1, {1, 1}, UnlockCase::WindowOpen, 1, "no video asked for"},
                      UnlockCase{"LateAfterTheWindowClosed", 1, {1}, UnlockCase::AfterClosing, 0,
                                 "no video asked for"},
                      UnlockCase{"LateAfterADoor", 1, {1}, UnlockCase::AfterADoor, 0, "no video asked for"},
                      UnlockCase{"AcceptedThenTheWindowClosed", 2, {2}, UnlockCase::AfterClosingAcceptedFirst, 0,
                                 ""}),
    [](const ::testing::TestParamInfo<UnlockCase>& info) { return std::string(info.param.name); });

TEST_F(HintTest, AHostThatGrantsAtOnceStillUnlocksTheHintAskedFor) {
    // The desktop host answers inside the request itself.
    host->registerVoidInt("displayRewardAd", "(I)V", [this](std::int32_t n) {
        // The answer is posted before the request call returns, so the reward has to be matched to
        // its hint although the room has not yet got control back from the host.
        videoRequests.push_back(n);
        host_callbacks::postAddReward(n);
    });
    hintFile(1, lines(1));
    GamePlayScene* p = openRoom();
    openWindow(p);
    tapAt(choice(1));
    // Covers the 0.6 s before the request as well as the poll that acts on the answer.
    harness->advanceSeconds(1.2);
    EXPECT_EQ(videoRequests, std::vector<int>{1});
    EXPECT_EQ(p->shownHint, 1);
    EXPECT_EQ(key("61"), 1);
}

// --- pages ------------------------------------------------------------------------------

TEST_F(HintTest, PagesTurnToTheEndAndHandBackToTheChoice) {
    hintFile(1, lines(3));
    hintFile(2, lines(12));
    setKey("61", 1);
    setKey("62", 1);
    GamePlayScene* p = openRoom();
    openWindow(p);
    tapAt(choice(1));
    EXPECT_EQ(pageText(p), "page 1");
    harness->advanceSeconds(1.05);
    EXPECT_EQ(p->nextPageArrow->getOpacity(), 255);  // 1 s after the first page

    // Taps anywhere on the window turn the page; the choice buttons are covered.
    for (const char* want : {"page 2", "page 3"}) {
        tapAt(choice(kBack));
        EXPECT_EQ(pageText(p), want);
        harness->advanceSeconds(0.6);
    }
    EXPECT_EQ(p->hintWindowOpen, 1);
    // The tap on the last page clears the title and the page index at once, but `shownHint` and
    // the page-turn button go only when the ending fade is over, which the next 0.3 s cover. Until
    // then the choice is not yet handed back.
    tapAt(kWindowCentre);
    EXPECT_EQ(p->hintTitleSprite->getOpacity(), 0);
    EXPECT_EQ(p->hintPageIndex, 0);
    harness->advanceSeconds(0.3);
    EXPECT_EQ(p->shownHint, 0);
    EXPECT_EQ(p->hintWindow->getChildByTag(play::kHintPageTapTag), nullptr);
    EXPECT_EQ(pageText(p), "page 3");  // the last page stays
    harness->advanceFrames(1);
    EXPECT_EQ(p->nextPageArrow->getOpacity(), 0);

    // Chosen again: from its first page.
    tapAt(choice(1));
    EXPECT_EQ(pageText(p), "page 1");
    // Two taps turn to pages 2 and 3, and the third ends the hint, so that hint 2 can be chosen
    // next.
    for (int i = 0; i < 3; ++i) {
        harness->advanceSeconds(0.6);
        tapAt(kWindowCentre);
    }
    harness->advanceSeconds(0.6);

    // Twelve lines: ten pages, the eleventh tap ends them.
    tapAt(choice(2));
    for (int i = 2; i <= 10; ++i) {
        harness->advanceSeconds(0.6);
        tapAt(kWindowCentre);
        EXPECT_EQ(pageText(p), "page " + std::to_string(i));
    }
    harness->advanceSeconds(0.6);
    tapAt(kWindowCentre);
    harness->advanceSeconds(0.3);
    EXPECT_EQ(p->shownHint, 0);
    EXPECT_EQ(pageText(p), "page 10");

    // Back in the choice the back button closes the window.
    harness->advanceSeconds(0.5);
    tapAt(choice(kBack));
    harness->advanceSeconds(0.7);
    EXPECT_EQ(p->hintWindow, nullptr);
}

TEST_F(HintTest, TheFirstLinesSpeakerPicksThePlate) {
    struct Case {
        int speaker;
        int left, right;  // opacities once the jump is over
    };
    // Speaker 1 shows the left plate and speaker 2 the right. Speaker 0 is neither and falls to
    // the right plate too.
    for (const Case& c : {Case{2, 0, 255}, Case{1, 255, 0}, Case{0, 0, 255}}) {
        hintFile(1, plistLine(c.speaker, 3, "first"));
        setKey("61", 1);
        GamePlayScene* p = openRoom();
        openWindow(p);
        tapAt(choice(1));
        harness->advanceSeconds(0.4);
        EXPECT_EQ(p->portraitLeft->getOpacity(), c.left) << c.speaker;
        EXPECT_EQ(p->portraitRight->getOpacity(), c.right) << c.speaker;
        // Both rest at one place; the hint keeps the plates' pictures.
        EXPECT_EQ(p->portraitRight->getPosition(), Vec2(557, 258)) << c.speaker;
        EXPECT_EQ(p->portraitRight->getFileName(), "i_k_b1.png");
        EXPECT_EQ(p->portraitLeft->getFileName(), "i_k_a1.png");
    }
}

TEST_F(HintTest, AnEmptyOrMalformedHintFileShowsOneEmptyPageAndClosesNormally) {
    const std::string kFiles[] = {
        plistArray(""),                                   // no line
        "<?xml version=\"1.0\"?><plist><array><dict>",    // cut short
        plistArray("<string>not a line</string>"),        // a line that is no dictionary
        plistArray("<dict><key>chara_position</key><integer>2</integer></dict>"),  // no text
    };
    // Names the failing entry by its index in `kFiles`, since the bodies carry no name of their
    // own.
    int n = 0;
    for (const std::string& body : kFiles) {
        SCOPED_TRACE(n++);
        overrideAsset("hint_07_3.plist", body);
        // The pass before stored this key as 1. Left so, the hint would open without a video and
        // `askFor` would fail for want of a request.
        setKey("63", 0);
        GamePlayScene* p = openRoom();
        openWindow(p);
        askFor(p, 3);
        host_callbacks::postAddReward(3);
        harness->advanceSeconds(0.5);
        EXPECT_EQ(p->shownHint, 3);
        EXPECT_EQ(pageText(p), "");
        EXPECT_EQ(key("63"), 1);
        harness->advanceSeconds(1);
        // The single empty page still has its page-turn button, and one tap ends it as it would
        // any last page. Without that the window would stay covered and the back button out of
        // reach.
        tapAt(kWindowCentre);
        harness->advanceSeconds(0.3);
        EXPECT_EQ(p->shownHint, 0);
        EXPECT_EQ(p->hintWindow->getChildByTag(play::kHintPageTapTag), nullptr);
        harness->advanceSeconds(0.5);
        tapAt(choice(kBack));
        harness->advanceSeconds(0.7);
        EXPECT_EQ(p->hintWindow, nullptr);
        EXPECT_TRUE(p->buttonsEnabled);
    }
}

TEST_F(HintTest, ARewardForAnotherHintReplacesThePagesWithOnePageTurnButton) {
    hintFile(1, lines(1, "one "));
    hintFile(2, lines(2, "two "));
    setKey("61", 1);
    GamePlayScene* p = openRoom();
    openWindow(p);
    askFor(p, 2);
    // The request for hint 2 stays open while hint 1, already unlocked, is chosen and read. The
    // reward then arrives over pages that belong to another hint.
    harness->advanceSeconds(0.5);  // the poll reopens the choice
    tapAt(choice(1));
    EXPECT_EQ(pageText(p), "one 1");
    host_callbacks::postAddReward(2);
    harness->advanceSeconds(0.5);
    EXPECT_EQ(p->shownHint, 2);
    EXPECT_EQ(pageText(p), "two 1");
    // A button left from hint 1 would lie in the window with the new one, and a single tap could
    // then turn two pages.
    EXPECT_EQ(childrenTagged(p->hintWindow, play::kHintPageTapTag), 1u);

    // One tap turns one page.
    harness->advanceSeconds(1);
    tapAt(kWindowCentre);
    EXPECT_EQ(pageText(p), "two 2");
}

TEST_F(HintTest, ARewardShownWhileEarlierPagesEndKeepsItsPages) {
    hintFile(1, lines(1, "one "));
    hintFile(2, lines(2, "two "));
    setKey("61", 1);
    GamePlayScene* p = openRoom();
    openWindow(p);
    askFor(p, 2);
    harness->advanceSeconds(0.5);
    tapAt(choice(1));
    harness->advanceSeconds(1.2);

    // The reward lands, the last page of hint 1 is tapped away, and the poll
    // shows hint 2 while hint 1's ending fade still runs.
    syncToPoll(p);
    // Sets up the overlap by frame count. After a poll come these 20 frames, 2 for the tap and 9
    // more, 31 in all, by which the next poll has shown hint 2. The tap is only 9 frames old then,
    // so hint 1's fade is still running.
    harness->advanceFrames(20);
    host_callbacks::postAddReward(2);
    tapAt(kWindowCentre);
    EXPECT_EQ(p->hintPageIndex, 0);
    harness->advanceFrames(9);
    EXPECT_EQ(p->shownHint, 2);
    // Outlasts the fade. Had its last step still run, it would have set `shownHint` to 0 and
    // removed the page-turn button that now belongs to hint 2.
    harness->advanceSeconds(0.5);
    EXPECT_EQ(p->shownHint, 2);
    EXPECT_EQ(pageText(p), "two 1");
    EXPECT_EQ(childrenTagged(p->hintWindow, play::kHintPageTapTag), 1u);
    harness->advanceSeconds(0.5);
    tapAt(kWindowCentre);
    EXPECT_EQ(pageText(p), "two 2");
}

// --- tutorial ---------------------------------------------------------------------------------

struct TutorialLine {
    const char* key;
    const char* speaker;
    const char* text;  // the conversation line, shown from the label texts or as the default
};

// `key` is the stored mark that the tutorial was seen. Its number follows neither the room nor the
// labels: room 6 stores "tuto_05" with the STAGE_07 texts, room 7 stores "tuto_04" with STAGE_08.
struct TutorialCase {
    int room;
    const char* key;
    std::vector<TutorialLine> lines;  // in order
    const char* help;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of `TutorialCase`.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const TutorialCase& c, std::ostream* os) { *os << "room " << c.room; }

class TutorialCases : public PlayTest, public ::testing::WithParamInterface<TutorialCase> {
protected:
    // `LocAssets` is shared by all tests and keeps the texts it last read. They are read again
    // after the base tear-down, once a test's replaced label file no longer applies; read before
    // it, the empty texts would stay for later tests.
    void TearDown() override {
        PlayTest::TearDown();
        LocAssets::getInstance()->ReadLanguageFiles();  // the shipped label texts again
    }

    // Runs the room's tutorial from the stair entry through its lines; returns
    // the scene, showing its last line.
    GamePlayScene* runLines(const TutorialCase& c) {
        GamePlayScene* p = open(c.room);
        if (!p) return nullptr;
        // The tutorial starts between 4.4 and 4.6 s after the room opens, and its key is stored at
        // that start, not after the last line. Leaving in the middle therefore counts as seen.
        harness->advanceSeconds(4.4);
        EXPECT_EQ(key(c.key), 0);
        harness->advanceSeconds(0.2);
        EXPECT_EQ(key(c.key), 1);
        Node* tap = p->getChildByTag(998);
        EXPECT_NE(tap, nullptr);
        if (tap) {
            EXPECT_EQ(tap->getLocalZOrder(), 200);
        }
        // The first line is on screen as soon as the tutorial starts, so only the later ones need
        // a tap: a room with 3 lines gets 2 taps here, and the last line is left showing for the
        // caller.
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            if (i > 0) {
                harness->advanceSeconds(0.6);
                harness->tap(Vec2(320, 228));  // over the item bar: the tutorial takes it
                harness->advanceFrames(1);
            }
            auto* text = dynamic_cast<Label*>(p->getChildByTag(play::kLabelTag));
            // A function that returns a value cannot use the ASSERT macros, so each lookup is an
            // EXPECT followed by its own null test.
            EXPECT_NE(text, nullptr) << c.lines[i].key;
            if (text) {
                EXPECT_EQ(text->getString(), c.lines[i].text) << c.lines[i].key;
            }
            auto* speaker = dynamic_cast<Sprite*>(p->getChildByTag(999));
            EXPECT_NE(speaker, nullptr) << c.lines[i].key;
            if (speaker) {
                EXPECT_EQ(speaker->getFileName(), c.lines[i].speaker) << c.lines[i].key;
            }
        }
        return p;
    }
};

TEST_P(TutorialCases, RunsOnceWithItsLinesAndHelpPicture) {
    const TutorialCase& c = GetParam();
    GamePlayScene* p = runLines(c);
    ASSERT_NE(p, nullptr);
    // The taps in `runLines` landed at the height of the item bar; the state still being 0 shows
    // that none of them reached it.
    EXPECT_EQ(p->itemSelectState, 0);

    // The tap after the last line takes away the text and the speaker and puts up the help
    // picture. The next one closes that and removes the tutorial's tap node, tag 998, which had
    // been catching the room's taps.
    harness->advanceSeconds(0.6);
    harness->tap(Vec2(320, 568));
    harness->advanceFrames(1);
    EXPECT_EQ(p->getChildByTag(play::kLabelTag), nullptr);
    EXPECT_EQ(p->getChildByTag(999), nullptr);
    auto* help = dynamic_cast<Sprite*>(p->getChildByTag(997));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getFileName(), c.help);

    harness->advanceSeconds(0.4);
    harness->tap(Vec2(320, 568));
    harness->advanceFrames(1);
    harness->advanceSeconds(0.5);
    EXPECT_EQ(p->getChildByTag(997), nullptr);
    EXPECT_EQ(p->getChildByTag(998), nullptr);

    // Entered afresh: nothing more.
    p = open(c.room);
    // Well past the 4.6 s by which the tutorial had started the first time, so a second run would
    // be visible by now.
    harness->advanceSeconds(6);
    EXPECT_EQ(p->getChildByTag(998), nullptr);
    EXPECT_EQ(p->getChildByTag(999), nullptr);
}

// Without the label texts every line is the compiled-in default: the same
// conversation.
TEST_P(TutorialCases, DefaultsAreTheSameLines) {
    overrideAsset("label_texts.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict/></plist>\n");
    LocAssets::getInstance()->ReadLanguageFiles();
    // Proves that the empty dictionary was really read. Otherwise the lines would still come from
    // the label file, and the test would pass without trying a single default.
    ASSERT_EQ(LocAssets::getInstance()->GetLabelText("STAGE_01_0", "<missing>"), "<missing>");
    EXPECT_NE(runLines(GetParam()), nullptr);
}

// Each text is compared with the label file in one test and with the default in the other, so a
// changed line has to be changed in all three places, including the line break that ends some of
// them, such as STAGE_07_2.
INSTANTIATE_TEST_SUITE_P(
    Rooms, TutorialCases,
    ::testing::Values(
        TutorialCase{0,
                     "tuto_01",
                     {{"STAGE_01_0", "tuto_a1.png", "あ、ヨーム見て！\nあそこに階段があるよ。"},
                      {"STAGE_01_1", "tuto_b1.png", "思ったより深そうですな。\n嫌な予感がしますぞ。"},
                      {"STAGE_01_2", "tuto_a2.png", "大丈夫だよ。\nあそこまで行ってみよう。"}},
                     "help_1.png"},
        TutorialCase{1,
                     "tuto_02",
                     {{"STAGE_02_0", "tuto_b1.png", "姫さま、あそこの階段は\n鍵がかかっているようですな。"},
                      {"STAGE_02_1", "tuto_b1.png", "帰るしかなさそうですな。\n残念ですな〜。"},
                      {"STAGE_02_2", "tuto_a1.png", "まって、あそこの棚が怪しい。\n気にならない？"},
                      {"STAGE_02_3", "tuto_b1.png", "気になりません！"},
                      {"STAGE_02_4", "tuto_a2.png", "ちょっと見てくるね。"},
                      {"STAGE_02_5", "tuto_b2.png", "・・・・・・・・。"}},
                     "help_2.png"},
        TutorialCase{2,
                     "tuto_03",
                     {{"STAGE_03_0", "tuto_a1.png", "道がない・・・・。\nこれ以上は無理かなぁ。"},
                      {"STAGE_03_1", "tuto_b1.png", "橋が崩れたのでしょうな。\nしかたありませぬな。"},
                      {"STAGE_03_2", "tuto_a1.png", "そんな簡単に諦めないの。\n何か方法がきっとあるよ。"},
                      {"STAGE_03_3", "tuto_a1.png", "ようは橋の代わりになるものが\nあればいいんでしょ？"},
                      {"STAGE_03_4", "tuto_b1.png", "橋の代わりですか。\n材料があればですな〜。"},
                      {"STAGE_03_5", "tuto_a1.png", "材料？\n・・・なるほど！！"},
                      {"STAGE_03_6", "tuto_b1.png", "あ・・・！"}},
                     "help_3.png"},
        TutorialCase{6,
                     "tuto_05",
                     {{"STAGE_07_0", "tuto_a1.png", "あっ！さっきの荷物\nバラバラになっちゃった。\nもう使えないかな。"},
                      {"STAGE_07_1", "tuto_b1.png", "姫さま、諦めてはなりませんぞ。\nものは使いようと\n申しますからな。"},
                      {"STAGE_07_2", "tuto_b1.png", "バラバラに分解してこそ\n役に立つものもありますぞ。\n"},
                      {"STAGE_07_3", "tuto_a1.png", "えー。\nたとえばどんなの？"},
                      {"STAGE_07_4", "tuto_b1.png", "すべてがそうですな。\n分解はロマンですからな〜。\n"},
                      {"STAGE_07_5", "tuto_a1.png", "・・・・・・・。\n"}},
                     "help_5.png"},
        TutorialCase{7,
                     "tuto_04",
                     {{"STAGE_08_0", "tuto_b1.png", "姫さま。\n持ち物は\nよく見ておられますかな？"},
                      {"STAGE_08_1", "tuto_b1.png", "たまに貴重な情報がありますぞ。\n要チェックですな〜。"}},
                     "help_4.png"}),
    [](const ::testing::TestParamInfo<TutorialCase>& info) { return "Room" + std::to_string(info.param.room); });

TEST_F(PlayTest, TutorialLabelTextsAreAllAuthored) {
    const char* kKeys[] = {"STAGE_01_0", "STAGE_01_1", "STAGE_01_2", "STAGE_02_0", "STAGE_02_1", "STAGE_02_2",
                           "STAGE_02_3", "STAGE_02_4", "STAGE_02_5", "STAGE_03_0", "STAGE_03_1", "STAGE_03_2",
                           "STAGE_03_3", "STAGE_03_4", "STAGE_03_5", "STAGE_03_6", "STAGE_07_0", "STAGE_07_1",
                           "STAGE_07_2", "STAGE_07_3", "STAGE_07_4", "STAGE_07_5", "STAGE_08_0", "STAGE_08_1"};
    // `runLines` cannot notice a missing label, because the default has the same words. The marker
    // passed as default here comes back for any key the file lacks.
    for (const char* k : kKeys) EXPECT_NE(LocAssets::getInstance()->GetLabelText(k, "<missing>"), "<missing>") << k;
}

TEST_F(PlayTest, NoTutorialThroughADoorOrInOtherRooms) {
    // Room 0 has a tutorial but is entered with entry 1, as through a door. Rooms 3 and 5 are
    // entered by the stair and have none.
    for (int room : {0, 3, 5}) {
        GamePlayScene* p = open(room, room == 0 ? 1 : 0);
        harness->advanceSeconds(6);
        EXPECT_EQ(p->getChildByTag(998), nullptr) << room;
    }
    // The skipped tutorial must not be marked as seen, so that it still runs when room 0 is next
    // entered by the stair.
    EXPECT_EQ(key("tuto_01"), 0);
}

// --- in-scene dialogue -------------------------------------------------------------------------

TEST_F(PlayTest, InSceneDialogueBringsSpeakersForwardAndLeavesForTheStageSelect) {
    // Speaker 1 has the first line and speaker 2 the two after it, which gives one change of
    // speaker and one turn without a change.
    overrideAsset("talk.plist", plistArray(plistLine(1, 1, "a") + plistLine(2, 2, "bb") + plistLine(2, 7, "cc")));
    GamePlayScene* p = openReady(3);
    p->eventStart("talk.plist");
    harness->advanceFrames(1);
    auto* left = dynamic_cast<Sprite*>(p->getChildByTag(play::kPortraitLeftTag));
    auto* right = dynamic_cast<Sprite*>(p->getChildByTag(play::kPortraitRightTag));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(p->eventLabel, nullptr);
    EXPECT_EQ(p->hintWindowOpen, 1);
    EXPECT_EQ(left->getOpacity(), 0);
    EXPECT_EQ(right->getOpacity(), 0);

    auto turn = [&] {  // complete the page, then turn it
        for (int i = 0; i < 2; ++i) {
            harness->tap(Vec2(320, 500));
            harness->advanceFrames(2);
        }
    };
    turn();
    EXPECT_EQ(right->getOpacity(), 255);
    EXPECT_EQ(left->getOpacity(), 0);
    EXPECT_NE(right->getActionByTag(scenes::kPlateJumpTag), nullptr);
    // Lets the first jump run out, so that an action found under its tag after the next turn could
    // only be a new one.
    harness->advanceSeconds(0.4);
    turn();  // the same speaker: no new jump
    EXPECT_EQ(right->getActionByTag(scenes::kPlateJumpTag), nullptr);
    EXPECT_EQ(right->getFileName(), "i_k_b1.png");

    // The skip button changes nothing.
    p->backBtnPushed();
    turn();
    harness->advanceSeconds(0.1);
    EXPECT_EQ(p->getChildByTag(play::kLabelTag), nullptr);
    // The label goes as soon as the last page is turned, while the stage select is looked for only
    // after this further wait, which leaves time for the change of scene.
    harness->advanceSeconds(1.1);
    EXPECT_NE(find<StageSelect>(), nullptr);
}

}  // namespace
