// Dialogue line files: reading good, missing and malformed files, long
// files, the language folder, and the speaker-plate rule.

#include "common/DialogueLines.h"
#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "engine/services/Log.h"
#include "scenes_fixture.h"

using namespace engine;
using front_test::plistArray;
using front_test::plistLine;
using front_test::ScreensTest;
using scenes::DialogueLines;

namespace {
// Feeds dialogue files and hand-built values to DialogueLines, then checks the lines, the log
// messages and the portraits that SpeakerPlates shows for them. File tests put their content in
// place with overrideAsset before calling readFile; value tests call fromValues directly, with a
// file name for the log. A bad field turns into its default and is logged, but its line stays, so
// indexes still match the file. The plate tests apply lines by index to a running scene and follow
// the jump over a number of frames.
class DialogueFileTest : public ScreensTest {};
}  // namespace

TEST_F(DialogueFileTest, GoodFileGivesLinesInOrderWithLineBreaks) {
    overrideAsset("lines_good.plist",
                  plistArray(plistLine(1, 2, "one") + plistLine(2, 7, "a\nb\nc") + plistLine(3, 0, "nobody")));
    DialogueLines lines = DialogueLines::readFile("lines_good.plist");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].speaker, 1);
    EXPECT_EQ(lines[0].effect, 2);
    EXPECT_EQ(lines[1].text, "a\nb\nc");
    EXPECT_EQ(lines.pages(), (std::vector<std::string>{"one", "a\nb\nc", "nobody"}));
    // The speaker is kept as read although 3 has no portrait; leaving it out is up to the plates.
    EXPECT_EQ(lines.speaker(2), 3);
    EXPECT_EQ(lines.speaker(99), 0) << "past the end reads as no speaker";
}

TEST_F(DialogueFileTest, LanguageFolderWinsOverPlainPath) {
    overrideAsset("lines_loc.plist", plistArray(plistLine(1, 1, "plain")));
    // Both files exist, so the result shows which one is preferred, and a size of 1 rules out
    // merging them.
    overrideAsset("Localize/CN/lines_loc.plist", plistArray(plistLine(2, 1, "localized")));
    DialogueLines lines = DialogueLines::readFile("lines_loc.plist");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "localized");
}

struct BadFile {
    const char* name;
    const char* bytes;  // null: no file at all
};
class DialogueBadFiles : public ScreensTest, public ::testing::WithParamInterface<BadFile> {};

// A missing file, broken text and sound XML of the wrong shape must end alike: an empty result and
// one message naming the file.
TEST_P(DialogueBadFiles, GiveNoLinesAndOneLogLine) {
    if (GetParam().bytes) overrideAsset("lines_bad.plist", GetParam().bytes);
    LogCapture log;
    DialogueLines lines = DialogueLines::readFile("lines_bad.plist");
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(lines.pages().empty());
    EXPECT_EQ(log.count("no dialogue lines in lines_bad.plist"), 1u);
}

// The last two are complete XML: one has a dictionary where the array belongs, the other an array
// with nothing in it.
INSTANTIATE_TEST_SUITE_P(Files, DialogueBadFiles,
                         ::testing::Values(BadFile{"Missing", nullptr}, BadFile{"Empty", ""},
                                           BadFile{"NotXml", "chara_position = 1"},
                                           BadFile{"Truncated", "<plist><array><dict><key>comment</key>"},
                                           BadFile{"RootIsDict", "<plist><dict><key>a</key><integer>1</integer></dict></plist>"},
                                           BadFile{"EmptyArray", "<plist><array/></plist>"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialogueLinesValues, MissingKeysReadAsDefaultsAndOddElementsKeepNumbering) {
    ValueMap noSpeaker{{"comment", Value("text only")}};
    ValueMap noText{{"chara_position", Value(2)}, {"chara_effect", Value(4)}};
    ValueMap asText{{"chara_position", Value("1")}, {"chara_effect", Value(2.0)}, {"comment", Value(12)}};
    // The text in second place becomes a blank line instead of being dropped, so the elements
    // after it keep indexes 2 and 3.
    ValueVector root{Value(noSpeaker), Value("not a line"), Value(noText), Value(asText)};
    LogCapture log;
    DialogueLines lines = DialogueLines::fromValues(root, "odd.plist");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].speaker, 0);
    EXPECT_EQ(lines[0].effect, 0);
    EXPECT_EQ(lines[0].text, "text only");
    EXPECT_EQ(lines[1].text, "");
    EXPECT_EQ(lines[2].speaker, 2);
    EXPECT_EQ(lines[2].effect, 4);
    EXPECT_EQ(lines[2].text, "");
    // Values of the wrong type read as their defaults, each key with its line.
    EXPECT_EQ(lines[3].speaker, 0);
    EXPECT_EQ(lines[3].effect, 0);
    EXPECT_EQ(lines[3].text, "");
    EXPECT_FALSE(lines[3].hasText);
    // One message for the element that is no dictionary and one for each of the three mistyped
    // keys. The keys absent from the first and third elements add none, so a missing key is not
    // treated as a fault.
    EXPECT_EQ(log.count("odd.plist"), 4u);
    EXPECT_EQ(log.count("odd.plist: 1 line(s) are not dictionaries"), 1u);
    for (const char* key : {"\"chara_position\"", "\"chara_effect\"", "\"comment\""})
        EXPECT_EQ(log.count(std::string("odd.plist: ") + key), 1u) << key;
}

TEST(DialogueLinesValues, AFieldOfTheWrongTypeOrRangeReadsAsItsDefaultWithOneLineNamingFileAndKey) {
    // One character over the limit. As it is all x, substr(1) serves both as a text of exactly the
    // limit and as what the long text must be cut to.
    const std::string longText(engine::kLabelMaxChars + 1, 'x');
    struct Case {
        const char* what;
        const char* key;
        Value value;
        int speaker, effect;  // what the line reads as
        std::string text;
        const char* message;  // part of the one log line; null: none
    };
    // 1 << 40 does not fit a 32-bit int and its low 32 bits are 0, so narrowing it before the
    // range check would give a valid speaker 0 and no message. The literal "ab\xff" "cd" is split
    // because c and d would otherwise count as hex digits of the escape. The bytes e4 b8 begin a
    // three-byte UTF-8 character that lacks its last byte.
    const Case cases[] = {
        {"speaker at its limit", "chara_position", Value(99), 99, 1, "text", nullptr},
        {"effect 0", "chara_effect", Value(0), 1, 0, "text", nullptr},
        {"text at the limit", "comment", Value(longText.substr(1)), 1, 1, longText.substr(1), nullptr},
        {"speaker 2147483647", "chara_position", Value(2147483647), 0, 1, "text", "is 2147483647 in line 1, outside 0 to 99"},
        {"speaker -7", "chara_position", Value(-7), 0, 1, "text", "is -7 in line 1, outside 0 to 99"},
        {"speaker past int", "chara_position", Value(std::int64_t(1) << 40), 0, 1, "text", "outside 0 to 99"},
        {"speaker as text", "chara_position", Value("2"), 0, 1, "text", "is the text \"2\" in line 1, not an integer"},
        {"speaker as real", "chara_position", Value(2.0), 0, 1, "text", "is the real 2 in line 1, not an integer"},
        {"effect 100", "chara_effect", Value(100), 1, 0, "text", "is 100 in line 1, outside 0 to 99"},
        {"effect as true", "chara_effect", Value(true), 1, 0, "text", "is true in line 1, not an integer"},
        {"text as integer", "comment", Value(5), 1, 1, "", "is the integer 5 in line 1, not a text"},
        {"text as dictionary", "comment", Value(ValueMap{}), 1, 1, "", "is a dictionary in line 1, not a text"},
        {"text with a stray byte", "comment", Value("ab\xff" "cd"), 1, 1, "", "is not UTF-8 text in line 1"},
        {"text cut inside a character", "comment", Value("ab\xe4\xb8"), 1, 1, "", "is not UTF-8 text in line 1"},
        {"text over the limit", "comment", Value(longText), 1, 1, longText.substr(1),
         "cut to its first 4096 characters, the limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValueMap line{{"chara_position", Value(1)}, {"chara_effect", Value(1)}, {"comment", Value("text")}};
        // Replaces one field of an otherwise good line, so the other two show that a bad value
        // does not affect its neighbours.
        line[c.key] = c.value;
        LogCapture log;
        const DialogueLines lines = DialogueLines::fromValues(ValueVector{Value(line)}, "hint_02_1.plist");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].speaker, c.speaker);
        EXPECT_EQ(lines[0].effect, c.effect);
        EXPECT_EQ(lines[0].text, c.text);
        // A null message marks a value that is accepted, so nothing at all may be logged.
        if (!c.message) {
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string& text = log.lines()[0].text;
        // rfind from position 0 can match at the very start alone, which makes this a prefix test:
        // file name, then the quoted key.
        EXPECT_EQ(text.rfind("hint_02_1.plist: \"" + std::string(c.key) + "\" ", 0), 0u) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        // Holds for the text of 4097 characters too, so a message cannot quote a long value in
        // full.
        EXPECT_LE(text.size(), 200u);
    }

    // The same fault on many lines is one line, with its count.
    ValueVector root;
    // The comments are the integers 0, 1 and 2. Three different values still share one message,
    // because the fault and the key are the same; with the speaker's message that makes two.
    for (int i = 0; i < 3; ++i) root.push_back(Value(ValueMap{{"chara_position", Value(-1)}, {"comment", Value(i)}}));
    LogCapture log;
    DialogueLines lines = DialogueLines::fromValues(root, "event_001.plist");
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.count("event_001.plist: \"chara_position\" is -1 in line 1, outside 0 to 99; 0 used (3 times in all)"),
              1u);
    EXPECT_EQ(log.count("event_001.plist: \"comment\" is the integer 0 in line 1"), 1u);
}

TEST_F(DialogueFileTest, LongFileKeepsEveryLine) {
    std::string body;
    for (int i = 0; i < 250; ++i) body += plistLine(1 + i % 2, i % 6, "line " + std::to_string(i));
    overrideAsset("lines_long.plist", plistArray(body));
    DialogueLines lines = DialogueLines::readFile("lines_long.plist");
    ASSERT_EQ(lines.size(), 250u);
    EXPECT_EQ(lines[249].text, "line 249");
    EXPECT_EQ(lines.speaker(249), 2);
    EXPECT_EQ(lines.effect(249), 249 % 6);
}

// Speaker 1 has pictures for effects 1 and 2, and the others tried fall back to a3. Speaker 2 has
// them for 1 to 4, and 5, 7 and -1 give b5. Speakers 0 and 3 have no portrait and give an empty
// name.
TEST(DialoguePlates, PictureTable) {
    struct Case {
        int speaker, effect;
        const char* picture;
    } cases[] = {{1, 1, "i_k_a1.png"}, {1, 2, "i_k_a2.png"}, {1, 0, "i_k_a3.png"}, {1, 9, "i_k_a3.png"},
                 {2, 1, "i_k_b1.png"}, {2, 2, "i_k_b2.png"}, {2, 3, "i_k_b3.png"}, {2, 4, "i_k_b4.png"},
                 {2, 5, "i_k_b5.png"}, {2, 7, "i_k_b5.png"}, {2, -1, "i_k_b5.png"}, {0, 1, ""},
                 {3, 1, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(scenes::platePicture(c.speaker, c.effect), c.picture) << c.speaker << "/" << c.effect;
}

TEST_F(DialogueFileTest, PlateRuleBringsSpeakerForwardOnlyOnChange) {
    Scene* scene = Scene::create();
    Sprite* left = Sprite::create("i_k_a1.png");
    Sprite* right = Sprite::create("i_k_b1.png");
    ASSERT_TRUE(left && right);
    for (Sprite* s : {left, right}) {
        s->setPosition(83, 258);
        // Both plates start hidden, so an opacity of 255 later on can be put down to apply.
        s->setOpacity(0);
    }
    scene->addChild(left, 4, scenes::kPortraitLeftTag);
    scene->addChild(right, 4, scenes::kPortraitRightTag);
    director().runWithScene(scene);
    // The jumps advance with the running scene, so it has to be up before the first apply.
    harness->advanceFrames(1);

    ValueVector root;
    // Pairs of speaker and effect. Index 0 is not applied, so the first speaker the plates meet is
    // 2.
    for (auto [sp, ef] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {2, 7}, {3, 1}, {1, 0}, {0, 2}})
        root.push_back(Value(ValueMap{{"chara_position", Value(sp)}, {"chara_effect", Value(ef)},
                                      {"comment", Value("x")}}));
    DialogueLines lines = DialogueLines::fromValues(root);
    scenes::SpeakerPlates plates;

    plates.apply(scene, lines, 1);  // B, expression 2: B jumps forward
    EXPECT_EQ(right->getFileName(), "i_k_b2.png");
    EXPECT_EQ(right->getOpacity(), 255);
    EXPECT_EQ(left->getOpacity(), 0);
    EXPECT_EQ(right->getNumberOfRunningActions(), 1u);
    // The jump lasts 0.3 s, or 18 frames: 9 frames reach its middle, and 12 more make 21, past its
    // end.
    harness->advanceFrames(9);
    EXPECT_GT(right->getPositionY(), 258.0f) << "mid-jump";
    harness->advanceFrames(12);
    EXPECT_EQ(right->getPosition(), Vec2(83, 258)) << "lands on its own place";

    // The speaker is still 2, so no new jump starts, yet the effect is applied to the picture.
    plates.apply(scene, lines, 2);  // B again, expression 7: picture only
    EXPECT_EQ(right->getFileName(), "i_k_b5.png");
    EXPECT_EQ(right->getNumberOfRunningActions(), 0u);

    // A speaker without a portrait leaves both plates and currentSpeaker alone, so B stays in
    // view.
    plates.apply(scene, lines, 3);  // nobody: nothing changes
    EXPECT_EQ(right->getFileName(), "i_k_b5.png");
    EXPECT_EQ(right->getOpacity(), 255);
    EXPECT_EQ(plates.currentSpeaker(), 2);

    // The change of speaker hides B in the same call that shows A.
    plates.apply(scene, lines, 4);  // A, expression 0
    EXPECT_EQ(left->getFileName(), "i_k_a3.png");
    EXPECT_EQ(left->getOpacity(), 255);
    EXPECT_EQ(right->getOpacity(), 0);
    EXPECT_EQ(plates.currentSpeaker(), 1);

    // Handled like speaker 3: A keeps a3 although effect 2 would give speaker 1 another picture.
    plates.apply(scene, lines, 5);  // speaker 0
    EXPECT_EQ(left->getFileName(), "i_k_a3.png");
    EXPECT_EQ(plates.currentSpeaker(), 1);
}

// A plate brought forward again while its first jump still runs (B, A, B
// in quick succession) ends on its own place, whatever the gap: from the
// same frame through a gap longer than the 0.3 s jump.
TEST_F(DialogueFileTest, PlateLandsOnItsPlaceWhateverTheGapBetweenJumps) {
    const Vec2 rest(83, 258);
    ValueVector root;
    // Indexes 1, 2 and 3 give B, A, B. The A in between makes the last line a change of speaker,
    // without which B would not jump again.
    for (int sp : {1, 2, 1, 2})
        root.push_back(Value(ValueMap{{"chara_position", Value(sp)}, {"chara_effect", Value(1)},
                                      {"comment", Value("x")}}));
    const DialogueLines lines = DialogueLines::fromValues(root);

    // The jump takes 18 frames, so 17, 18 and 19 lie around its end and 9 at its middle; 0 leaves
    // no frame between the calls and 25 is well after landing.
    for (unsigned gap : {0u, 1u, 3u, 6u, 9u, 12u, 15u, 17u, 18u, 19u, 25u}) {
        SCOPED_TRACE("gap " + std::to_string(gap) + " frames");
        // The scene, the sprites and the plates are new for each gap, so no position or current
        // speaker carries over.
        Scene* scene = Scene::create();
        Sprite* left = Sprite::create("i_k_a1.png");
        Sprite* right = Sprite::create("i_k_b1.png");
        ASSERT_TRUE(left && right);
        for (Sprite* s : {left, right}) s->setPosition(rest);
        scene->addChild(left, 4, scenes::kPortraitLeftTag);
        scene->addChild(right, 4, scenes::kPortraitRightTag);
        director().runWithScene(scene);
        harness->advanceFrames(1);

        scenes::SpeakerPlates plates;
        plates.apply(scene, lines, 1);  // B jumps
        harness->advanceFrames(gap);
        // No frame runs between this call and the next, so B is still where the gap left it when
        // its second jump starts.
        plates.apply(scene, lines, 2);  // A jumps
        plates.apply(scene, lines, 3);  // B jumps again, maybe from mid-air
        // Two jumps running together would both move the plate. A jump that took its mid-air start
        // as the ground would miss rest, which the position checks below catch.
        EXPECT_LE(right->getNumberOfRunningActions(), 1u) << "one jump at a time";
        // 30 frames outlast the 18 of a jump started just now, so both plates must have landed.
        harness->advanceFrames(30);
        EXPECT_EQ(right->getPosition(), rest);
        EXPECT_EQ(left->getPosition(), rest);
        EXPECT_EQ(right->getNumberOfRunningActions(), 0u);
    }
}
