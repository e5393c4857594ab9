// The paged typewriter label: typing steps on the global frame count, taps,
// page turns, callbacks, keywords and the text-replace helper.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Harness.h"
#include "engine/core/Scene.h"
#include "engine/services/Log.h"
#include "game/platform_test_util.h"
#include "platform/LabelAttributedBMFont.h"

namespace {

using engine::Vec2;

// Drives the typewriter label frame by frame and compares its text, letters, colours and callbacks
// with expected values. The fixture writes a small bitmap font, runs a scene and adds each label
// made by make() to it; start() then begins typing, and advancing the harness moves it on. Typing
// steps fall where the global frame count is a multiple of the label's cycle, so tests that check
// exact timing call alignTo() before start(). Taps go through the harness and finish a page, turn
// it or end the text. The replace helper is tested at the end without the fixture.
class TypewriterTest : public ::testing::Test {
protected:
    // The font must exist on disk before any label is created from it. One frame passes with the
    // scene running, so labels join a scene that has already ticked.
    void SetUp() override {
        font_ = platform_test::writeFont(dir_, "dialogue", U" abcdefghijklmnopqrstuvwxyz0123456789あいうえお\U0001F600");
        scene_ = engine::Scene::create();
        harness_.director().runWithScene(scene_);
        harness_.advanceFrames(1);
    }

    // Returns null, with nothing added to the scene, when creation fails, so callers assert on the
    // result. On success the scene holds the label, and a test may keep using the raw pointer
    // until the label is removed.
    LabelAttributedBMFont* make(const std::vector<std::string>& pages) {
        auto* label = LabelAttributedBMFont::createWithBMFont(font_, pages, engine::TextHAlignment::Left, 0, Vec2());
        if (label) {
            label->setPosition(320, 568);
            scene_->addChild(label);
        }
        return label;
    }

    // Runs frames until the next frame's count is a multiple of `cycle`.
    void alignTo(unsigned cycle) {
        while (harness_.frame() % cycle != 0) harness_.advanceFrames(1);
    }

    // The shown text after each of `n` frames.
    std::vector<std::string> typed(LabelAttributedBMFont* label, unsigned n) {
        std::vector<std::string> out;
        for (unsigned i = 0; i < n; ++i) {
            harness_.advanceFrames(1);
            out.push_back(label->getString());
        }
        return out;
    }

    // The point lies far from the label at (320, 568). A tap runs frames of its own, so typing can
    // move on while it is delivered.
    void tap() { harness_.tap(Vec2(10, 10)); }

    // Members are destroyed in reverse order: the harness goes before the decoder and the folder,
    // so both outlast the engine that uses them.
    platform_test::TempDir dir_;
    platform_test::ScopedSquareDecoder decoder_;
    engine::Harness harness_;
    // Borrowed; the scene is handed to the director in SetUp.
    engine::Scene* scene_ = nullptr;
    std::string font_;
};

// With speed 1 and cycle 5, ten letters need steps at frames 0, 5 and so on up to 45. Index 45 is
// the 46th frame, hence the 46 frames typed below.
TEST_F(TypewriterTest, DefaultsTypeOneUnitEveryFifthFrameThenStop) {
    auto* label = make({"abcdefghij"});
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getDispSpeed(), 1u);
    EXPECT_EQ(label->getDispCycle(), 5u);
    EXPECT_EQ(label->getString(), "");  // nothing typed before start
    alignTo(5);
    label->start();
    std::vector<std::string> shown = typed(label, 46);  // the 10th step falls on the 46th frame
    for (unsigned i = 0; i < 46; ++i) {
        // Steps fall on frames 0, 5, 10, ... of the run that started aligned.
        EXPECT_EQ(shown[i], std::string("abcdefghij").substr(0, i / 5 + 1)) << "frame " << i;
    }
    // Completion is noticed on the frame after the last step, not one cycle later: the very next
    // frame sets the flag and unschedules the update.
    EXPECT_FALSE(label->getIsAllCharDisplayed());  // the 10th step does not mark it
    EXPECT_TRUE(label->isUpdateScheduled());
    harness_.advanceFrames(1);
    EXPECT_TRUE(label->getIsAllCharDisplayed());
    EXPECT_FALSE(label->isUpdateScheduled());
}

// Typing follows the global count, not the time since start(). The frames here count 2, 3, 4 and 5
// modulo 5, so the first letter appears on the fourth.
TEST_F(TypewriterTest, FirstLetterWaitsForTheGlobalFrameCount) {
    auto* label = make({"abc"});
    ASSERT_NE(label, nullptr);
    alignTo(5);
    harness_.advanceFrames(2);  // next frame count is 2 mod 5
    label->start();
    std::vector<std::string> shown = typed(label, 4);
    EXPECT_EQ(shown, (std::vector<std::string>{"", "", "", "a"}));
}

struct StepCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::string page;
    // UTF-16 units added per step; 0 shows the whole page as soon as typing starts.
    unsigned speed;
    // Frames between steps; 0 behaves as 1.
    unsigned cycle;
    std::vector<std::string> steps;  // text after each step, in order
};

class TypewriterStepTest : public TypewriterTest, public ::testing::WithParamInterface<StepCase> {};

// Records the text each time it changes and compares the sequence with the expected steps. The
// limit of 200 frames keeps a label that never completes from hanging the test.
TEST_P(TypewriterStepTest, ShowsWholeCharactersAndNeverMoreThanThePage) {
    const StepCase& c = GetParam();
    auto* label = make({c.page});
    ASSERT_NE(label, nullptr);
    label->setDispSpeed(c.speed);
    label->setDispCycle(c.cycle);
    // alignTo() takes a remainder by this value, so 0 has to become 1 first.
    const unsigned cycle = c.cycle == 0 ? 1 : c.cycle;
    alignTo(cycle);
    label->start();
    std::vector<std::string> distinct;
    // At speed 0 the page is already complete here and the loop never runs, so this line is what
    // records it. An empty page is not recorded here; the loop's first frame adds its empty
    // string.
    if (!label->getString().empty()) distinct.push_back(label->getString());
    for (int i = 0; i < 200 && !label->getIsAllCharDisplayed(); ++i) {
        harness_.advanceFrames(1);
        if (distinct.empty() || distinct.back() != label->getString()) distinct.push_back(label->getString());
    }
    EXPECT_TRUE(label->getIsAllCharDisplayed());
    EXPECT_EQ(distinct, c.steps);
    EXPECT_EQ(label->getString(), c.page);
}

// A step that would end inside a surrogate pair is stretched to take the whole pair, and counting
// goes on from there. In surrogateMidStep the page has 5 units: the first step of 2 would split
// the pair and shows 3, and the second adds 2 to reach 5. A newline costs a step although it draws
// nothing, and a page that is not valid UTF-8 appears whole in one step.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypewriterStepTest,
    ::testing::Values(
        StepCase{"speed3", "abcdefg", 3, 5, {"abc", "abcdef", "abcdefg"}},
        StepCase{"speedBeyondPage", "abc", 10, 5, {"abc"}},
        StepCase{"speed0ShowsAtStart", "abc", 0, 5, {"abc"}},
        StepCase{"cycle0CountsAs1", "abc", 1, 0, {"a", "ab", "abc"}},
        StepCase{"cycle1", "ab", 1, 1, {"a", "ab"}},
        StepCase{"kana", "あいう", 1, 2, {"あ", "あい", "あいう"}},
        StepCase{"surrogatePairWhole", "a\U0001F600b", 1, 1, {"a", "a\U0001F600", "a\U0001F600b"}},
        StepCase{"surrogatePairFirst", "\U0001F600ab", 1, 1, {"\U0001F600", "\U0001F600a", "\U0001F600ab"}},
        StepCase{"surrogateMidStep", "a\U0001F600bc", 2, 1, {"a\U0001F600", "a\U0001F600bc"}},
        StepCase{"newlineIsAUnit", "a\nb", 1, 1, {"a", "a\n", "a\nb"}},
        StepCase{"invalidUtf8ShownWhole", "ab\xff" "cd", 1, 1, {"ab\xff" "cd"}},
        StepCase{"emptyPage", "", 1, 1, {""}}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// Six aligned frames hold the steps at 0 and 5, giving "ab". The first tap fills in the page and
// stops the update; the second turns the page, and typing resumes without another start().
TEST_F(TypewriterTest, TapCompletesThenTurnsAndRestartsTyping) {
    auto* label = make({"abcdef", "ghij"});
    ASSERT_NE(label, nullptr);
    std::vector<std::pair<int, std::string>> changes;
    // Copies the text at the moment of the call, which makes visible that the old page was cleared
    // before the callback ran.
    label->setCallbackChangedPage([&](int page) { changes.emplace_back(page, label->getString()); });
    alignTo(5);
    label->start();
    harness_.advanceFrames(6);
    EXPECT_EQ(label->getString(), "ab");
    tap();
    EXPECT_EQ(label->getString(), "abcdef");
    EXPECT_TRUE(label->getIsAllCharDisplayed());
    EXPECT_FALSE(label->isUpdateScheduled());
    tap();
    // The text was emptied before the callback; typing starts again.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(1, std::string()));
    EXPECT_EQ(label->currentPageIndex(), 1u);
    EXPECT_FALSE(label->getIsAllCharDisplayed());
    EXPECT_TRUE(label->isUpdateScheduled());
    // The taps used up frames, so the alignment is no longer known. Ten frames still contain two
    // steps of a 5-frame cycle, so at least "g" must show.
    harness_.advanceFrames(10);
    EXPECT_NE(label->getString(), "");
    EXPECT_EQ(label->getString().substr(0, 1), "g");
}

// One frame plus the two during the tap type three of the six letters, so the page is still
// unfinished when the tap arrives. Once typing has ended, the same setting lets a tap turn the
// page.
TEST_F(TypewriterTest, NoTapToCompleteIgnoresTapsWhileTyping) {
    auto* label = make({"abcdef", "gh"});
    ASSERT_NE(label, nullptr);
    label->noTapToComplete = 1;
    label->setDispCycle(1);
    alignTo(1);
    label->start();
    harness_.advanceFrames(1);
    tap();  // two frames of typing pass during the tap
    EXPECT_FALSE(label->getIsAllCharDisplayed());
    EXPECT_EQ(label->currentPageIndex(), 0u);
    EXPECT_NE(label->getString(), "abcdef");
    harness_.advanceFrames(10);
    ASSERT_TRUE(label->getIsAllCharDisplayed());
    tap();
    EXPECT_EQ(label->currentPageIndex(), 1u);
}

// Speed 0 completes the page at once, so a tap that got through would turn it. Setting the field
// back to 0 makes the next tap count again.
TEST_F(TypewriterTest, IgnoreTapsIgnoresEveryTap) {
    auto* label = make({"ab", "cd"});
    ASSERT_NE(label, nullptr);
    label->ignoreTaps = 1;
    label->setDispSpeed(0);
    label->start();
    tap();
    tap();
    EXPECT_EQ(label->currentPageIndex(), 0u);
    label->ignoreTaps = 0;
    tap();
    EXPECT_EQ(label->currentPageIndex(), 1u);
}

// The first tap turns to page 2 and the second runs the finish callback. The two after that only
// log "fin", so the callback count stays at 1 and the last text remains.
TEST_F(TypewriterTest, LastPageCallsFinishOnceAndKeepsItsText) {
    auto* label = make({"ab", "cd"});
    ASSERT_NE(label, nullptr);
    int finished = 0;
    engine::Ref* finishedWith = nullptr;
    label->setCallback([&](engine::Ref* sender) {
        ++finished;
        finishedWith = sender;
    });
    label->setDispSpeed(0);
    label->start();
    engine::LogCapture log;
    tap();                   // to page 2 (shown whole at once)
    EXPECT_EQ(label->getString(), "cd");
    tap();                   // past the last page
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(finishedWith, label);
    EXPECT_TRUE(label->isFinished());
    EXPECT_EQ(label->getString(), "cd");
    EXPECT_EQ(log.count("LabelAttributedBMFont : callback"), 1u);
    tap();
    tap();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(log.count("LabelAttributedBMFont : fin"), 2u);
    EXPECT_EQ(label->getString(), "cd");
}

// The callback detaches the label while its own tap is still being handled, so the label has to
// stay alive until that call returns. The destructor's log line shows that it was really freed,
// not merely taken out of the scene.
TEST_F(TypewriterTest, FinishCallbackMayRemoveTheLabel) {
    auto* label = make({"ab"});
    ASSERT_NE(label, nullptr);
    label->setCallback([](engine::Ref* sender) { static_cast<engine::Node*>(sender)->removeFromParent(); });
    label->setDispSpeed(0);
    label->start();
    engine::LogCapture log;
    tap();
    harness_.advanceFrames(1);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_TRUE(log.contains("LabelAttributedBMFont ~LabelAttributedBMFont()"));
}

// The label keeps at least one page, so it can be started, completes within two frames with
// nothing to type, and finishes on a tap like any other.
TEST_F(TypewriterTest, EmptyPageListActsAsOneEmptyPage) {
    auto* label = make({});
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->pageCount(), 1u);
    int finished = 0;
    label->setCallback([&](engine::Ref*) { ++finished; });
    label->start();
    harness_.advanceFrames(2);
    EXPECT_TRUE(label->getIsAllCharDisplayed());
    EXPECT_EQ(label->getString(), "");
    tap();
    EXPECT_EQ(finished, 1);
}

TEST_F(TypewriterTest, TouchListenerTakesEveryTouchAndSwallowsIt) {
    // A listener on a node drawn beneath the label never sees the touch.
    auto* below = engine::Layer::create();
    scene_->addChild(below, -1);
    int belowBegan = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](engine::Touch*, engine::Event*) { ++belowBegan; return true; };
    harness_.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
    harness_.advanceFrames(1);
    // A control tap: with no label present the lower listener does get the touch, so the unchanged
    // count further down means the label swallowed it.
    tap();
    EXPECT_EQ(belowBegan, 1);

    auto* label = make({"ab", "cd"});
    ASSERT_NE(label, nullptr);
    label->setDispSpeed(0);
    label->start();
    // Speed 0 has completed the page, so the page turn proves that the label took this touch.
    harness_.tap(Vec2(630, 1130));  // far from the label's text
    EXPECT_EQ(belowBegan, 1);
    EXPECT_EQ(label->currentPageIndex(), 1u);
}

// Covers an empty path, a path with no file, and a file whose contents are not a font. The
// single-text and the page-list form both return null.
TEST_F(TypewriterTest, BadFontGivesNull) {
    engine::LogCapture log;
    EXPECT_EQ(LabelAttributedBMFont::createWithBMFont("", "x", engine::TextHAlignment::Left, 0, Vec2()), nullptr);
    EXPECT_EQ(LabelAttributedBMFont::createWithBMFont(dir_.file("missing.fnt"), "x", engine::TextHAlignment::Left,
                                                      0, Vec2()),
              nullptr);
    dir_.write("broken.fnt", "not a font\n");
    EXPECT_EQ(LabelAttributedBMFont::createWithBMFont(dir_.file("broken.fnt"), std::vector<std::string>{"x"},
                                                      engine::TextHAlignment::Left, 0, Vec2()),
              nullptr);
}

// The caller passes only a horizontal alignment; the vertical one is Top without being asked for.
TEST_F(TypewriterTest, OneTextFormMakesOnePage) {
    auto* label = LabelAttributedBMFont::createWithBMFont(font_, "FIRST BASEMENT", engine::TextHAlignment::Center,
                                                          0, Vec2());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->pageCount(), 1u);
    EXPECT_EQ(label->getReferenceCount(), 1u);  // handed to the deferred release
    EXPECT_EQ(label->style().vAlign, engine::TextVAlignment::Top);
    EXPECT_EQ(label->style().hAlign, engine::TextHAlignment::Center);
}

// Every typed step draws as the same text laid out whole by a plain label:
// the same letters in the same places, and the same box, in each alignment.
TEST_F(TypewriterTest, APageOverTheLimitIsKeptAndTypedUpToItsStart) {
    // Ten times the limit of 4096 gives the 40960 bytes named in the log line; each 'a' is one
    // byte, so bytes and characters agree. The log numbers pages from 1, so "page 2" is index 1.
    const std::string longPage(engine::kLabelMaxChars * 10, 'a');
    engine::LogCapture log;
    auto* label = make({"ab", longPage, std::string(engine::kLabelMaxChars, 'b')});
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(log.count("page 2 of 40960 bytes is cut to its first 4096 characters"), 1u);
    EXPECT_EQ(log.count("is cut"), 1u) << "the page at the limit is kept whole";
    label->setDispSpeed(0);
    label->start();
    tap();  // to page 2
    label->start();
    EXPECT_EQ(label->getString(), std::string(engine::kLabelMaxChars, 'a'));
    // Each of the kept characters has its own letter, so the cut applies to what is drawn as well
    // as to the string.
    EXPECT_EQ(label->letters().size(), engine::kLabelMaxChars);
    tap();
    label->start();
    EXPECT_EQ(label->getString(), std::string(engine::kLabelMaxChars, 'b'));
    // Still one line after both page turns: cutting happens when the label is made and is not
    // repeated when a page is shown.
    EXPECT_EQ(log.count("is cut"), 1u);
}

// After each typed frame a plain label is built from the text shown so far and serves as the
// reference. Box size, letter count, source and target rectangles and colours must match, so
// typing may not lay letters out differently from a label made in one go.
TEST_F(TypewriterTest, TypedStepsDrawAsTheirTextLaidOutWhole) {
    // Glyphs of their own widths, offsets and advances, two kerning pairs;
    // '.' is empty and '?' is not in the font.
    std::string fnt = "info face=\"t\" size=8\ncommon lineHeight=12 base=9 pages=1\npage id=0 file=\"var.png\"\n";
    const std::vector<std::pair<char32_t, std::string>> glyphs{
        {U'a', "x=0 y=0 width=6 height=8 xoffset=1 yoffset=2 xadvance=7"},
        {U'b', "x=8 y=0 width=9 height=10 xoffset=-1 yoffset=0 xadvance=9"},
        {U'c', "x=20 y=0 width=5 height=5 xoffset=0 yoffset=4 xadvance=5"},
        {U'.', "x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=3"},
        {U'あ', "x=30 y=0 width=11 height=11 xoffset=0 yoffset=1 xadvance=12"},
        {U'\U0001F600', "x=44 y=0 width=12 height=12 xoffset=0 yoffset=0 xadvance=13"},
    };
    for (const auto& [c, rest] : glyphs)
        fnt += "char id=" + std::to_string(static_cast<unsigned long>(c)) + " " + rest + " page=0\n";
    // Codes 97 and 98 are 'a' and 'b': "ab" is drawn 2 closer and "bb" 1 wider. The page starts
    // with the first pair and ends in a run of the second.
    fnt += "kerning first=97 second=98 amount=-2\nkerning first=98 second=98 amount=1\n";
    dir_.write("var.png", "not decoded by SquareDecoder");
    const std::string font = dir_.write("var.fnt", fnt);
    // The literal is split before "b" because a hex escape would otherwise swallow that letter as
    // another digit. The escapes are the UTF-8 bytes of two glyphs listed above. Blank lines and
    // line ends are included because both affect alignment.
    const std::string page = "ab.c\n\xe3\x81\x82?\xf0\x9f\x98\x80" "b\n\nc a\nbbbbbb";
    for (auto align : {engine::TextHAlignment::Left, engine::TextHAlignment::Center, engine::TextHAlignment::Right}) {
        auto* label = LabelAttributedBMFont::createWithBMFont(font, page, align, 0, Vec2());
        ASSERT_NE(label, nullptr);
        scene_->addChild(label);
        label->setDispCycle(1);
        label->start();
        int steps = 0;
        for (int i = 0; i < 100 && !label->getIsAllCharDisplayed(); ++i, ++steps) {
            harness_.advanceFrames(1);
            const std::string text = label->getString();
            auto* whole = engine::Label::createWithBMFont(font, text, align);
            ASSERT_NE(whole, nullptr);
            EXPECT_EQ(label->getContentSize(), whole->getContentSize()) << text;
            // A count mismatch ends the test here, since the loop below indexes both lists
            // together.
            ASSERT_EQ(label->letters().size(), whole->letters().size()) << text;
            for (std::size_t k = 0; k < whole->letters().size(); ++k) {
                const auto& got = label->letters()[k];
                const auto& want = whole->letters()[k];
                EXPECT_EQ(got.page, want.page);
                EXPECT_EQ(got.indexInPage, want.indexInPage);
                EXPECT_EQ(Vec2(got.src.x, got.src.y), Vec2(want.src.x, want.src.y));
                EXPECT_EQ(Vec2(got.dst.origin.x, got.dst.origin.y), Vec2(want.dst.origin.x, want.dst.origin.y))
                    << text << " letter " << k;
                EXPECT_EQ(got.dst.size, want.dst.size);
                EXPECT_EQ(got.color, want.color);
            }
        }
        EXPECT_EQ(label->getString(), page);
        // The page has 21 characters, typed one per frame, so this confirms that the comparison
        // ran for nearly the whole page.
        EXPECT_GE(steps, 20);
        // Takes the label out so the next alignment starts with an empty scene.
        label->removeFromParent();
    }
}

// --- keywords -----------------------------------------------------------------------

TEST_F(TypewriterTest, KeywordsColourLettersCountedWithoutNewlines) {
    auto* label = make({"ab\ncd ab"});
    ASSERT_NE(label, nullptr);
    const engine::Color3B red{255, 0, 0}, blue{0, 0, 255};
    label->addKeyWord("cd", red);
    label->addKeyWord("ab", blue);
    // Without the newline the letters are a0 b1 c2 d3, a space at 4, then a5 b6. Both places where
    // "ab" occurs are coloured, and the space has no entry.
    std::map<int, engine::Color3B> want{{0, blue}, {1, blue}, {2, red}, {3, red}, {5, blue}, {6, blue}};
    EXPECT_EQ(label->getLetterColors(), want);

    // Opacity reaches only the plain letters: they draw with alpha 128, while keyword letters keep
    // 255.
    label->setOpacity(128);
    label->setDispSpeed(0);
    label->start();
    const auto& letters = label->letters();
    ASSERT_EQ(letters.size(), 7u);  // the newline has no letter
    for (const auto& l : letters) {
        auto it = want.find(l.indexInPage);
        if (it != want.end())
            EXPECT_EQ(l.color, (engine::Color4B{it->second.r, it->second.g, it->second.b, 255}));
        else
            EXPECT_EQ(l.color, (engine::Color4B{255, 255, 255, 128}));
    }
}

// The emoji takes units 0 and 1 and the kana takes 2, so "key" starts at 3. Counting whole
// characters would give 2.
TEST_F(TypewriterTest, KeywordPositionsCountUtf16Units) {
    auto* label = make({"\U0001F600あkey"});
    ASSERT_NE(label, nullptr);
    label->addKeyWord("key", engine::Color3B{1, 2, 3});
    std::vector<int> idx;
    for (const auto& [i, c] : label->getLetterColors()) idx.push_back(i);
    EXPECT_EQ(idx, (std::vector<int>{3, 4, 5}));
}

// Each refusal or failed removal writes its own log line and leaves the letter colours empty.
TEST_F(TypewriterTest, RefusedKeywordsAndUnknownRemovalOnlyLog) {
    auto* label = make({"a\nb"});
    ASSERT_NE(label, nullptr);
    engine::LogCapture log;
    label->addKeyWord("\n", engine::Color3B{1, 1, 1});
    label->addKeyWord("", engine::Color3B{1, 1, 1});  // would never end its search
    label->removeKeyWord("zz");
    EXPECT_TRUE(log.contains("LabelAttributedBMFont addKeyWord() keyword is newline character!!!"));
    EXPECT_TRUE(log.contains("LabelAttributedBMFont addKeyWord() keyword is empty!!!"));
    EXPECT_TRUE(log.contains("LabelAttributedBMFont not found keyword:zz"));
    EXPECT_TRUE(label->getLetterColors().empty());
}

// The same word may be added twice. Removing it drops the earlier entry first, so the colour of
// the second remains.
TEST_F(TypewriterTest, RemovedKeywordKeepsColoursUntilTheNextIndexing) {
    auto* label = make({"ab", "ab"});
    ASSERT_NE(label, nullptr);
    label->addKeyWord("a", engine::Color3B{9, 9, 9});
    label->addKeyWord("a", engine::Color3B{8, 8, 8});
    label->removeKeyWord("a");  // the first of the two
    EXPECT_EQ(label->getLetterColors().at(0), (engine::Color3B{8, 8, 8}));
    label->removeKeyWord("a");
    // No keyword is left, but removal does not clear colours already assigned, so the one 'a' of
    // this page still has its entry.
    EXPECT_EQ(label->getLetterColors().size(), 1u);
    label->setDispSpeed(0);
    label->start();
    tap();  // the page turn indexes again
    EXPECT_TRUE(label->getLetterColors().empty());
    // Indexing by direct call agrees with the page turn: with no keywords it finds nothing to
    // colour.
    label->initKeyWordsVisualInfo();
    EXPECT_TRUE(label->getLetterColors().empty());
}

// --- replace ------------------------------------------------------------------------

struct ReplaceCase {
    // want is the expected result both for the string changed in place and for the returned copy.
    std::string text, searched, replacement, want;
};

// The search moves on past what it has just inserted, so a replacement that contains the searched
// text cannot loop: "aa" with "a" to "aa" gives "aaaa" and stops. Matches are taken from the left
// without overlap, so "xxx" with "xx" to "y" gives "yx".
TEST(TextReplace, EndsForEveryInput) {
    const std::vector<ReplaceCase> cases{
        {"aXbX", "X", "Y", "aYbY"},
        {"a\nb\n", "\n", "", "ab"},
        {"abc", "", "Z", "abc"},       // empty searched text: unchanged
        {"aa", "a", "aa", "aaaa"},     // replacement holding the searched text
        {"xax", "x", "xx", "xxaxx"},
        {"xxx", "xx", "y", "yx"},
        {"", "a", "b", ""},
        {"あいあ", "あ", "お", "おいお"},
    };
    for (const auto& c : cases) {
        // Works on a copy, because replace() changes its first argument as well as returning the
        // result.
        std::string text = c.text;
        std::string copy = replace(text, c.searched, c.replacement);
        EXPECT_EQ(text, c.want) << c.text << " / " << c.searched;
        EXPECT_EQ(copy, c.want);
    }
}

}  // namespace
