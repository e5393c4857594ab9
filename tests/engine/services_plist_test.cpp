// Property lists and variant values.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "support/AssetRoot.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "engine/services/PropertyList.h"
#include "engine/services/Value.h"
#include "services_test_util.h"

using namespace engine;
using services_test::TempDir;

namespace {

// Builds property list documents as text and checks what the reader makes of them, either from a
// file in a temporary directory or straight from memory. The helpers wrap a body in the XML header
// and the plist element, and the fixture points the asset root at its own directory so that
// relative names resolve there. A log capture is set up just before a read, so its lines belong to
// that read: good input must log nothing, bad input one line. The variant value is tested first,
// by itself.
const char* kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// The body goes in unescaped, so a case can pass broken markup or loose text and have it reach the
// parser as written.
std::string plist(const std::string& body) { return std::string(kHeader) + "<plist version=\"1.0\">" + body + "</plist>\n"; }

// Depth 2 with array tags gives two opening tags, the inner text and two closing tags.
std::string nested(const char* open, const char* close, int depth, const std::string& inner) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// The innermost empty array counts as the first level, which is why the loop starts at 1: depth 3
// wraps it twice. Depths of 1 and below give the same single empty array.
Value nestedArrays(int depth) {
    Value v = ValueVector{};
    for (int i = 1; i < depth; ++i) v = ValueVector{v};
    return v;
}

class ServicesPlist : public ::testing::Test {
protected:
    TempDir dir_;
    // Declared after dir_ because members are built in order and this one takes its path; swapped,
    // it would read a directory object not yet constructed.
    test_support::AssetRootOverride assetRoot_{dir_.path()};
};

}  // namespace

TEST(ServicesValue, ConvertsBetweenKinds) {
    struct Case {
        const char* what;
        Value v;
        int i;
        double d;
        bool b;
        const char* s;
    };
    // Narrowing to int saturates rather than wraps: 1 shifted left by 40 is 1099511627776, which
    // reads as INT_MAX while the double and the text keep it whole. Fractions are cut toward zero,
    // so -2.9 gives -2. Text has its own rule for bool: "abc" is true though its number is 0,
    // while "false" and the empty text are false.
    const Case cases[] = {
        {"null", Value(), 0, 0.0, false, ""},
        {"int", Value(42), 42, 42.0, true, "42"},
        {"negative int", Value(-7), -7, -7.0, true, "-7"},
        {"zero", Value(0), 0, 0.0, false, "0"},
        {"big int saturates", Value(std::int64_t(1) << 40), INT_MAX, 1099511627776.0, true, "1099511627776"},
        {"real", Value(0.5), 0, 0.5, true, "0.5"},
        {"whole real", Value(3.0), 3, 3.0, true, "3"},
        {"negative real truncates", Value(-2.9), -2, -2.9, true, "-2.9"},
        {"huge real", Value(1e20), INT_MAX, 1e20, true, "1e+20"},
        {"tenth", Value(0.1), 0, 0.1, true, "0.1"},
        {"true", Value(true), 1, 1.0, true, "true"},
        {"false", Value(false), 0, 0.0, false, "false"},
        {"numeric text", Value("12"), 12, 12.0, true, "12"},
        {"real text", Value(std::string("2.5")), 2, 2.5, true, "2.5"},
        {"word", Value("abc"), 0, 0.0, true, "abc"},
        {"false text", Value("false"), 0, 0.0, false, "false"},
        {"empty text", Value(""), 0, 0.0, false, ""},
        {"array", Value(ValueVector{Value(1)}), 0, 0.0, false, ""},
        {"map", Value(ValueMap{{"k", Value(1)}}), 0, 0.0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.v.asInt(), c.i);
        EXPECT_DOUBLE_EQ(c.v.asDouble(), c.d);
        EXPECT_FLOAT_EQ(c.v.asFloat(), float(c.d));
        EXPECT_EQ(c.v.asBool(), c.b);
        EXPECT_EQ(c.v.asString(), c.s);
    }
    // Kept out of the table because NaN is unequal to itself, so the double comparison in the loop
    // could not pass.
    EXPECT_EQ(Value(std::nan("")).asInt(), 0);
}

TEST(ServicesValue, ContainersOfTheWrongKindReadAsEmptyAndCopiesAreDeep) {
    EXPECT_TRUE(Value(5).asValueVector().empty());
    EXPECT_TRUE(Value(ValueVector{Value(1)}).asValueMap().empty());
    EXPECT_TRUE(Value().asValueMap().empty());

    Value original(ValueMap{{"list", Value(ValueVector{Value(1), Value("two")})}});
    Value copy = original;
    // Overwriting the source drops its map, so the copy can pass the checks below only if it owns
    // its own nested list.
    original = Value(3);
    ASSERT_EQ(copy.getType(), Value::Type::Map);
    const ValueVector& list = copy.asValueMap().at("list").asValueVector();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].asString(), "two");

    Value moved = std::move(copy);
    EXPECT_TRUE(copy.isNull());  // NOLINT: moved-from state is defined
    EXPECT_EQ(moved.asValueMap().size(), 1u);
}

TEST_F(ServicesPlist, ReadsEveryValueKind) {
    // The sixteen values between them cover entities, CDATA, text outside ASCII, blanks around a
    // number and the largest 64-bit integer. The XML comment must not produce an item, and date
    // and data come back as their plain text, undecoded.
    const std::string text = plist(
        "<array>\n"
        "  <string>hello &amp; &lt;world&gt;</string>\n"
        "  <string/>\n"
        "  <string><![CDATA[a<b]]></string>\n"
        "  <string>中文と日本語 123</string>\n"
        "  <integer>42</integer>\n"
        "  <integer> -17 </integer>\n"
        "  <integer>9223372036854775807</integer>\n"
        "  <real>0.25</real>\n"
        "  <real>-1e3</real>\n"
        "  <true/>\n"
        "  <false/>\n"
        "  <!-- a comment -->\n"
        "  <date>2014-01-01T00:00:00Z</date>\n"
        "  <data>AAEC</data>\n"
        "  <array><integer>1</integer><array/></array>\n"
        "  <dict><key>type</key><integer>3</integer><key>name</key><string>door</string></dict>\n"
        "  <dict/>\n"
        "</array>");
    dir_.write("all.plist", text);
    LogCapture log;
    const ValueVector v = readPlistArray("all.plist");
    EXPECT_TRUE(log.lines().empty());

    const ValueVector expected = {
        Value("hello & <world>"),
        Value(""),
        Value("a<b"),
        Value("中文と日本語 123"),
        Value(42),
        Value(-17),
        Value(std::int64_t(9223372036854775807LL)),
        Value(0.25),
        Value(-1000.0),
        Value(true),
        Value(false),
        Value("2014-01-01T00:00:00Z"),
        Value("AAEC"),
        Value(ValueVector{Value(1), Value(ValueVector{})}),
        Value(ValueMap{{"type", Value(3)}, {"name", Value("door")}}),
        Value(ValueMap{}),
    };
    // Stops here on a mismatch, since the loop indexes expected with positions taken from v.
    ASSERT_EQ(v.size(), expected.size());
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_TRUE(v[i] == expected[i]) << "item " << i << ": " << v[i].asString();

    // The same bytes from memory.
    EXPECT_TRUE(Value(parsePlistArray(text.data(), text.size(), "mem")) == Value(expected));
}

TEST_F(ServicesPlist, AStringOfWhitespaceKeepsItsText) {
    struct Case {
        const char* what;
        const char* xml;
        const char* text;
    };
    // The mixed row shows the XML rule for line ends: the six characters space, tab, LF, space,
    // CR, LF come back as five, since CR LF is turned into a single LF. The other rows come back
    // character for character.
    const Case cases[] = {
        {"space", "<string> </string>", " "},
        {"two spaces", "<string>  </string>", "  "},
        {"tab", "<string>\t</string>", "\t"},
        {"newline", "<string>\n</string>", "\n"},
        {"mixed", "<string> \t\n \r\n</string>", " \t\n \n"},
        {"empty", "<string/>", ""},
        {"empty pair", "<string></string>", ""},
        {"text with spaces", "<string>  a b  </string>", "  a b  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pretty-printed around it, as a dictionary value and as an array item.
        const std::string text = plist(std::string("\n<dict>\n  <key>k</key>\n  ") + c.xml +
                                       "\n  <key>list</key>\n  <array>\n    " + c.xml +
                                       "\n  </array>\n</dict>\n");
        LogCapture log;
        const ValueMap m = parsePlistMap(text.data(), text.size(), "ws");
        EXPECT_TRUE(log.lines().empty());
        ASSERT_EQ(m.size(), 2u);
        EXPECT_EQ(m.at("k").asString(), c.text);
        ASSERT_EQ(m.at("list").asValueVector().size(), 1u);
        EXPECT_EQ(m.at("list").asValueVector()[0].asString(), c.text);
    }

    // Whitespace alone inside a container or a <true/> lays it out only.
    const std::string layout = plist(
        "\n<array>\n  <array>\n  </array>\n  <dict> </dict>\n  <true> </true>\n  <array>\t</array>\n</array>\n");
    LogCapture log;
    // Four items must remain: an empty array, an empty dictionary, true and another empty array.
    // Blanks kept as text would break that.
    const ValueVector v = parsePlistArray(layout.data(), layout.size(), "layout");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(Value(v) == Value(ValueVector{Value(ValueVector{}), Value(ValueMap{}), Value(true),
                                               Value(ValueVector{})}));
}

TEST_F(ServicesPlist, ReadsRootDictionaryAndRoomFiles) {
    dir_.write("label_texts.plist",
               plist("<dict><key>HINT_LABEL</key><string>提示</string>"
                     "<key>EMPTY</key><string></string>"
                     "<key>NUM</key><integer>7</integer>"
                     "<key>nested</key><dict><key>a</key><array><real>1.5</real></array></dict></dict>"));
    const ValueMap m = readPlistMap("label_texts.plist");
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m.at("HINT_LABEL").asString(), "提示");
    EXPECT_EQ(m.at("EMPTY").asString(), "");
    EXPECT_EQ(m.at("NUM").asString(), "7");
    EXPECT_DOUBLE_EQ(m.at("nested").asValueMap().at("a").asValueVector().at(0).asDouble(), 1.5);

    // Piece i has type i and x of i + 1, so the last of the five, i = 4, must come back with type
    // 4 and x 5.
    std::string room = "<array>";
    for (int i = 0; i < 5; ++i)
        room += "<dict><key>type</key><integer>" + std::to_string(i) + "</integer><key>x</key><integer>" +
                std::to_string(i + 1) + "</integer><key>y</key><integer>8</integer></dict>";
    room += "</array>";
    dir_.write("Localize/CN/Stage_3.plist", plist(room));
    const ValueVector pieces = readPlistArray("Localize/CN/Stage_3.plist");
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces[4].asValueMap().at("type").asInt(), 4);
    EXPECT_EQ(pieces[4].asValueMap().at("x").asInt(), 5);

    // An absolute path works too.
    EXPECT_EQ(readPlistArray(dir_.file("Localize/CN/Stage_3.plist")).size(), 5u);
}

// The limit itself is still allowed, with the outermost array as level one. The bad input table
// below has a row one level deeper, so a change to the counting breaks one of the two.
TEST_F(ServicesPlist, NestingUpToTheLimitIsRead) {
    const std::string text = plist(nested("<array>", "</array>", kPlistMaxDepth, ""));
    const ValueVector v = parsePlistArray(text.data(), text.size(), "deep");
    // v holds the contents of the outermost array, so wrapping it in a Value restores that level
    // before the comparison.
    EXPECT_TRUE(Value(v) == nestedArrays(kPlistMaxDepth));
}

TEST_F(ServicesPlist, BadInputGivesEmptyResultAndOneLineNamingTheFile) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::string good = plist("<array><integer>1</integer><string>x</string></array>");
    // The truncated rows are cut from the good text; adding 4 to the position of the string tag
    // leaves the file ending after its bracket and the letters str. A dictionary or a string as
    // root is well formed but wrong for the array reader. One row is a single level past the depth
    // limit; the very deep ones, 100000 arrays and 50000 dictionaries, could exhaust the stack of
    // a parser that recursed without a limit.
    const Case cases[] = {
        {"empty file", ""},
        {"not xml", "this is not a property list"},
        {"binary junk", std::string("\x00\xff\xfe\x01garbage", 11)},
        {"truncated", good.substr(0, good.size() / 2)},
        {"truncated inside a tag", good.substr(0, good.find("<string>") + 4)},
        {"wrong root kind", plist("<dict><key>a</key><integer>1</integer></dict>")},
        {"root is a string", plist("<string>x</string>")},
        {"no plist element", "<array><integer>1</integer></array>"},
        {"other top element", "<html><array/></html>"},
        {"empty plist", plist("")},
        {"only whitespace in plist", plist("\n  ")},
        {"two values in plist", plist("<array/><array/>")},
        {"text in plist", plist("hello")},
        {"text in array", plist("<array>loose text</array>")},
        {"unknown element", plist("<array><float>1</float></array>")},
        {"bad integer", plist("<array><integer>12abc</integer></array>")},
        {"empty integer", plist("<array><integer/></array>")},
        {"integer too big", plist("<array><integer>99999999999999999999</integer></array>")},
        {"real in integer", plist("<array><integer>1.5</integer></array>")},
        {"bad real", plist("<array><real>one</real></array>")},
        {"element in string", plist("<array><string>a<b/>c</string></array>")},
        {"text in true", plist("<array><true>yes</true></array>")},
        {"key without value", plist("<array><dict><key>a</key></dict></array>")},
        {"value without key", plist("<array><dict><integer>1</integer></dict></array>")},
        {"element in key", plist("<array><dict><key><b/></key><integer>1</integer></dict></array>")},
        {"one level too deep", plist(nested("<array>", "</array>", kPlistMaxDepth + 1, ""))},
        {"very deep", plist(nested("<array>", "</array>", 100000, ""))},
        {"very deep dicts", plist("<array>" + nested("<dict><key>k</key>", "</dict>", 50000, "<true/>") + "</array>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row number is the distance between c and the start of the table, so c must stay a
        // reference; the third row gives bad_2.plist. A name per row ties the log line to its
        // file.
        const std::string name = std::string("bad_") + std::to_string(&c - cases) + ".plist";
        dir_.write(name, c.bytes);
        LogCapture log;
        EXPECT_TRUE(readPlistArray(name).empty());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].text.find(name), std::string::npos) << log.lines()[0].text;

        log.clear();
        EXPECT_TRUE(parsePlistArray(c.bytes.data(), c.bytes.size(), "memory.plist").empty());
        EXPECT_EQ(log.count("memory.plist"), 1u);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST_F(ServicesPlist, DocumentsOverTheSizeLimitAreRefusedWithTheFileAndTheLimitNamed) {
    // Well-formed lists, padded to the limit and one byte past it.
    auto padded = [](std::size_t size) {
        std::string text = plist("<array><integer>1</integer></array>");
        // The newlines go between the DOCTYPE and the root element, where XML allows blanks, so
        // the document stays well formed. The subtraction is unsigned, so size must not be below
        // the unpadded length.
        text.insert(text.find("<plist"), std::string(size - text.size(), '\n'));
        return text;
    };
    const std::string atLimit = padded(kPlistMaxBytes), overLimit = padded(kPlistMaxBytes + 1);
    ASSERT_EQ(overLimit.size(), kPlistMaxBytes + 1);
    dir_.write("at_limit.plist", atLimit);
    dir_.write("over_limit.plist", overLimit);
    {
        LogCapture log;
        EXPECT_EQ(readPlistArray("at_limit.plist").size(), 1u);
        EXPECT_EQ(parsePlistArray(atLimit.data(), atLimit.size(), "memory.plist").size(), 1u);
        EXPECT_TRUE(log.lines().empty());
    }
    const std::string limit = std::to_string(kPlistMaxBytes);
    {
        LogCapture log;
        EXPECT_TRUE(readPlistArray("over_limit.plist").empty());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].text.find("over_limit.plist"), std::string::npos) << log.lines()[0].text;
        EXPECT_NE(log.lines()[0].text.find(limit), std::string::npos) << log.lines()[0].text;
    }
    {
        LogCapture log;
        // The root here is an array, which the map reader would refuse anyway; the limit in the
        // message shows that the size is checked first.
        EXPECT_TRUE(parsePlistMap(overLimit.data(), overLimit.size(), "memory.plist").empty());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].text.find("memory.plist"), std::string::npos);
        EXPECT_NE(log.lines()[0].text.find(limit), std::string::npos) << log.lines()[0].text;
        Value v;
        std::string error;
        EXPECT_FALSE(parsePlist(overLimit.data(), overLimit.size(), v, error));
        EXPECT_NE(error.find(limit), std::string::npos) << error;
    }
}

TEST_F(ServicesPlist, MissingFilesAndWrongRootsForMapsGiveOneLine) {
    dir_.write("array.plist", plist("<array><integer>1</integer></array>"));
    // The last two names climb out of the asset root: sub/../../escape.plist goes down one folder
    // and up two, ending at the same place as ../escape.plist. They must read as empty, with the
    // name logged as it was given.
    for (const char* name : {"missing.plist", "array.plist", "../escape.plist", "sub/../../escape.plist"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_TRUE(readPlistMap(name).empty());
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count(name), 1u);
    }
    LogCapture log;
    EXPECT_TRUE(readPlistArray("missing.plist").empty());
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(ServicesPlist, DuplicateKeysKeepTheLastValue) {
    const std::string text = plist("<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>");
    const ValueMap m = parsePlistMap(text.data(), text.size(), "dup");
    // One entry, not two: the second value replaces the first, so a lookup gives 2.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m.at("a").asInt(), 2);
}
