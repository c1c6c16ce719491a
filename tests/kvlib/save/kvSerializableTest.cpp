/*
 * Checks how records turn their registered fields into JSON text and back, and what a read does to
 * a record when the text is incomplete, ill-typed or no record at all. Small records defined here
 * register their members in the constructor; the larger AllFields comes from the shared test
 * header. The usual path is to fill a record, write it with kvSerializer, then either parse the
 * text with jsoncpp to inspect its shape or read it into a second record and compare. Each test
 * builds its own records, so none relies on another having run.
 */
#include "kvlib/save/kvSerializable.h"
#include "kvlib/save/kvSerializer.h"

#include "tests/kvlib/save/TestRecords.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>

namespace {

// A text that does not parse marks the test as failed but does not stop it, since EXPECT is not
// fatal. The function then still returns the value it has, so callers may go on with an incomplete
// tree.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, value)) << text;
    return value;
}

// Spreads two values so that a lost or reordered element shows: the vector holds a twice, the list
// runs the other way round, and mapString is given its later key first. The single slot takes b,
// which is why filling with INT32_MIN and INT32_MAX leaves i.single at INT32_MAX.
template <typename T> void Fill(Slots<T>& slots, T a, T b) {
    slots.single = b;
    slots.vector = {a, b, a};
    slots.list = {b, a};
    slots.mapInt = {{-4, a}, {9, b}};
    slots.mapString = {{"zeta", a}, {"alpha", b}};
}

// Picks values that are easily damaged on the way through text: both ends of the integer ranges,
// 0.1, which binary floating point cannot hold exactly, an empty string, and one with UTF-8,
// quotes and a line break. Several tests compare against a fresh call, so equal records must come
// out of each call.
AllFields Sample() {
    AllFields r;
    Fill(r.b, false, true);
    Fill(r.d, -0.1, 1e300);
    Fill(r.f, 0.1f, -3.5e30f);
    Fill<int32_t>(r.i, INT32_MIN, INT32_MAX);
    Fill<uint32_t>(r.u, 0u, UINT32_MAX);
    // The template argument is spelled out because the literals would deduce T as a character
    // pointer, which conflicts with the std::string slots.
    Fill<std::string>(r.s, "", "caf\xc3\xa9 \"quoted\"\n");
    r.inner.level = 11;
    r.inner.marks = {4, 5};
    // The first element keeps its constructor defaults, so a default element and a changed one are
    // saved side by side.
    r.inners.resize(2);
    r.inners[1].name = "second";
    r.secret.Set(-12345);
    return r;
}

// Registers the same three members in either order, which lets a test tell registration order
// apart from the order of the written keys.
class SimpleRecord : public kvSerializable {
  public:
    int32_t a = 5;
    std::string b = "x";
    std::vector<bool> c = {true, false};
    explicit SimpleRecord(bool reversed = false) {
        if (reversed) {
            _AddField("c", c);
            _AddField("b", b);
            _AddField("a", a);
        } else {
            _AddField("a", a);
            _AddField("b", b);
            _AddField("c", c);
        }
    }
};

// Starts its numbers at 7, a value that the texts below do not offer. Finding 7 after a read
// therefore means that the offered value was refused.
class Scalars : public kvSerializable {
  public:
    int32_t i = 7;
    uint32_t u = 7;
    float f = 7;
    double d = 7;
    bool b = true;
    std::string s = "seven";
    Scalars() {
        _AddField("i", i);
        _AddField("u", u);
        _AddField("f", f);
        _AddField("d", d);
        _AddField("b", b);
        _AddField("s", s);
    }
};

// Joins a member of its own with a record that lives elsewhere. Reads write through to the
// caller's object, so that object has to outlive the use of this one.
class WithExternal : public kvSerializable {
  public:
    int32_t own = 1;
    explicit WithExternal(kvSerializable* other) {
        _AddField("own", own);
        _AddExternalField("other", other);
    }
};

} // namespace

TEST(kvSerializable, EveryFieldKindRoundTrips) {
    AllFields original = Sample();
    std::string text = kvSerializer::Serialize(original);
    // The target starts from constructor defaults, so whatever differs from them after the read
    // came out of the text.
    AllFields loaded;
    kvSerializer::Unserialize(text, loaded);
    EXPECT_TRUE(loaded == original) << text;
    // Writing the loaded record gives the same text again.
    EXPECT_EQ(kvSerializer::Serialize(loaded), text);
}

// Looks at the parsed JSON instead of a record read back, because a writer and a reader that
// agreed on a wrong shape would still round trip.
TEST(kvSerializable, WritesEachContainerKindInItsJsonShape) {
    AllFields record = Sample();
    Json::Value root = Parse(kvSerializer::Serialize(record));
    EXPECT_TRUE(root["b"].isBool());
    EXPECT_EQ(root["d"].type(), Json::realValue);
    EXPECT_EQ(root["f"].type(), Json::realValue);
    EXPECT_TRUE(root["i"].isInt());
    // UINT32_MAX is 4294967295, above the signed 32-bit maximum, so it parses as unsigned. A value
    // squeezed through int32_t would arrive as -1 and fail here.
    EXPECT_EQ(root["u"].type(), Json::uintValue);
    EXPECT_TRUE(root["s"].isString());
    for (const char* prefix : {"b", "d", "f", "i", "u", "s"}) {
        std::string p = prefix;
        EXPECT_TRUE(root[p + "_vector"].isArray()) << p;
        EXPECT_EQ(root[p + "_vector"].size(), 3u) << p;
        EXPECT_EQ(root[p + "_list"].size(), 2u) << p;
        const Json::Value& mapInt = root[p + "_mapint"];
        // Maps are arrays of key and value objects, so integer keys stay numbers instead of
        // becoming member names. The size is asserted because the lines after it index into the
        // array.
        ASSERT_EQ(mapInt.size(), 2u) << p;
        EXPECT_EQ(mapInt[0]["key"].asInt(), -4) << p;
        EXPECT_EQ(mapInt[1]["key"].asInt(), 9) << p;
        const Json::Value& mapString = root[p + "_mapstring"];
        ASSERT_EQ(mapString.size(), 2u) << p;
        // Fill lists "zeta" first; std::map iterates in key order, which puts "alpha" at index 0.
        EXPECT_EQ(mapString[0]["key"].asString(), "alpha") << p;
        EXPECT_TRUE(mapString[0].isMember("value")) << p;
    }
    EXPECT_EQ(root["inner"]["level"].asInt(), 11);
    EXPECT_TRUE(root["inners"].isArray());
    EXPECT_EQ(root["inners"][1]["name"].asString(), "second");
    EXPECT_TRUE(root["secret"].isString());
}

TEST(kvSerializable, CompactTextInKeyOrderWhateverTheRegistrationOrder) {
    SimpleRecord forward;
    SimpleRecord reversed(true);
    // The exact text pins the format: no spaces between tokens and a line break at the end.
    // jsoncpp keeps object members sorted by name, so registering c, b, a yields the same text.
    EXPECT_EQ(kvSerializer::Serialize(forward), "{\"a\":5,\"b\":\"x\",\"c\":[true,false]}\n");
    EXPECT_EQ(kvSerializer::Serialize(reversed), kvSerializer::Serialize(forward));
}

TEST(kvSerializable, EmptyContainersWriteEmptyArraysAndMapsAreOrderedByKey) {
    AllFields record;
    Json::Value root = Parse(kvSerializer::Serialize(record));
    for (const std::string& key : root.getMemberNames()) {
        // Container keys are recognised by their underscore, as in i_vector; inners has none and
        // is named separately. A new single field with an underscore in its key would be mistaken
        // for a container here.
        if (key.find('_') != std::string::npos || key == "inners") {
            // isArray is needed beside empty, because jsoncpp reports a null value as empty too.
            EXPECT_TRUE(root[key].isArray() && root[key].empty()) << key;
        }
    }
    record.s.mapInt = {{3, "three"}, {1, "one"}};
    root = Parse(kvSerializer::Serialize(record));
    EXPECT_EQ(root["s_mapint"], Parse(R"([{"key":1,"value":"one"},{"key":3,"value":"three"}])"));
}

TEST(kvSerializable, ScalarsTakeOnlyValuesOfTheirKind) {
    struct Case {
        const char* json;
        int32_t i;
        uint32_t u;
    };
    // An expected 7 means the field kept its default. 5.0 has no fraction and is taken, while 5.5
    // is refused. 3000000000 lies above 2147483647, so i keeps 7 and u takes it; with -1 it is the
    // other way round.
    const Case cases[] = {
        {R"({"i":"5","u":"5"})", 7, 7},      {R"({"i":5.0,"u":5.0})", 5, 5},
        {R"({"i":5.5,"u":5.5})", 7, 7},      {R"({"i":3000000000,"u":3000000000})", 7, 3000000000u},
        {R"({"i":-1,"u":-1})", -1, 7},       {R"({"i":-2147483648,"u":4294967295})", INT32_MIN, UINT32_MAX},
        {R"({"i":true,"u":false})", 7, 7},   {R"({"i":null,"u":[1]})", 7, 7},
        {R"({"i":{"v":1},"u":1e20})", 7, 7},
    };
    for (const Case& c : cases) {
        Scalars record;
        kvSerializer::Unserialize(c.json, record);
        EXPECT_EQ(record.i, c.i) << c.json;
        EXPECT_EQ(record.u, c.u) << c.json;
    }

    // One record serves both reads. The first offers four values of the wrong kind and changes
    // nothing; the second shows that whole numbers are fine for f and d.
    Scalars record;
    kvSerializer::Unserialize(R"({"f":"1","d":true,"b":1,"s":5})", record);
    EXPECT_EQ(record.f, 7.0f);
    EXPECT_EQ(record.d, 7.0);
    EXPECT_TRUE(record.b);
    EXPECT_EQ(record.s, "seven");
    kvSerializer::Unserialize(R"({"f":2,"d":-3,"b":false,"s":"six"})", record);
    EXPECT_EQ(record.f, 2.0f);
    EXPECT_EQ(record.d, -3.0);
    EXPECT_FALSE(record.b);
    EXPECT_EQ(record.s, "six");
}

// A double beyond the float range narrows to the largest float, so the record can be written and
// read back (an infinite float would be written as a number that no reader accepts).
TEST(kvSerializable, FloatsNarrowWithoutBecomingInfinite) {
    Scalars record;
    kvSerializer::Unserialize(R"({"f":1e300})", record);
    EXPECT_EQ(record.f, FLT_MAX);
    AllFields all;
    // Container elements are limited in the same way, with the sign kept: -1e300 becomes -FLT_MAX,
    // while 0.5 passes unchanged.
    kvSerializer::Unserialize(R"({"f_vector":[-1e300, 0.5]})", all);
    EXPECT_EQ(all.f.vector, (std::vector<float>{-FLT_MAX, 0.5f}));

    Scalars again;
    kvSerializer::Unserialize(kvSerializer::Serialize(record), again);
    EXPECT_EQ(again.f, FLT_MAX);
    EXPECT_EQ(again.s, "seven");
}

// An empty object is still read as a record. Containers are emptied whether or not their key is
// present, so stale elements cannot mix with loaded ones, and this reaches into the nested record:
// inner.marks is cleared while inner.level stays 11.
TEST(kvSerializable, ContainersAreEmptiedEvenWhenTheKeyIsMissing) {
    AllFields record = Sample();
    AllFields defaults;
    kvSerializer::Unserialize("{}", record);
    EXPECT_TRUE(record.i.vector.empty());
    EXPECT_TRUE(record.s.mapString.empty());
    EXPECT_TRUE(record.inners.empty());
    EXPECT_TRUE(record.inner.marks.empty());
    // Scalars keep the values they had.
    EXPECT_EQ(record.i.single, INT32_MAX);
    EXPECT_EQ(record.inner.level, 11);
    EXPECT_EQ(record.secret.Get(), -12345);
}

TEST(kvSerializable, TextsThatAreNotARecordLeaveItUntouched) {
    // These texts fail for different reasons: broken or truncated JSON, a top level that is no
    // object, a second value after the first, or an object with no key that the record knows.
    const std::string texts[] = {"not json at all", "", "[1,2,3]", "42", "\"text\"", "null",
                                 "{\"i\":", "{\"i_vector\":[1,2", "\xff\xfe{{{", "{\"i\":1} {\"i\":2}",
                                 // A renamed key (members of the wrong shape: below).
                                 R"({"j":1})",
                                 // Deeper than any record nests: refused before the parser recurses.
                                 std::string(100000, '['), "{\"s\":" + std::string(5000, '[')};
    for (const std::string& text : texts) {
        // The record starts filled, so the comparison also proves that a refused text does not
        // empty the containers. The refusal has to come before any field is touched.
        AllFields record = Sample();
        EXPECT_FALSE(kvSerializer::Unserialize(text, record)) << text.substr(0, 40);
        EXPECT_TRUE(record == Sample()) << text.substr(0, 40);
    }
}

// A member of the wrong shape costs that member alone, as a value of the wrong kind does: a single
// value keeps what it held, a container is emptied, and every other member is read. The log names
// the member, and the record no longer counts as one this record could have written.
TEST(kvSerializable, AMemberOfTheWrongShapeCostsThatMemberAlone) {
    const struct {
        const char* key;   // the member spoilt
        const char* value; // what it holds instead
        const char* named; // as the log names it
        // Turns the sample into the expected result. The read goes into a fresh AllFields, so a
        // single value that "keeps what it held" ends at its default: i becomes 0 and inner.level
        // becomes 3, not the sample's 11.
        std::function<void(AllFields&)> lost;
    } cases[] = {
        {"i", "[1,2]", "i", [](AllFields& r) { r.i.single = 0; }},
        {"i", "{}", "i", [](AllFields& r) { r.i.single = 0; }},
        {"s", "[\"x\"]", "s", [](AllFields& r) { r.s.single.clear(); }},
        {"i_vector", "3", "i_vector", [](AllFields& r) { r.i.vector.clear(); }},
        {"s_mapstring", "{\"lessons\":4}", "s_mapstring", [](AllFields& r) { r.s.mapString.clear(); }},
        {"inner", "5", "inner", [](AllFields& r) { r.inner.marks.clear(), r.inner.level = 3; }},
        {"inner", "{\"level\":[1],\"name\":\"inner\",\"marks\":[4,5]}", "inner.level",
         [](AllFields& r) { r.inner.level = 3; }},
        {"inner", "{\"level\":11,\"name\":\"inner\",\"marks\":{}}", "inner.marks",
         [](AllFields& r) { r.inner.marks.clear(); }},
    };
    for (const auto& c : cases) {
        AllFields sample = Sample();
        Json::Value root = Parse(kvSerializer::Serialize(sample));
        // Starting from a complete, valid tree and replacing one member ties any other difference
        // in the result to the reader.
        root[c.key] = Parse(c.value);
        const std::string text = Json::FastWriter().write(root);
        AllFields record;
        // A capture per case keeps a message from an earlier case from satisfying the check below.
        engine::LogCapture log;
        EXPECT_TRUE(kvSerializer::Unserialize(text, record)) << c.key << " " << c.value;
        AllFields expected = Sample();
        c.lost(expected);
        EXPECT_TRUE(record == expected) << c.key << " " << c.value;
        EXPECT_TRUE(log.contains(std::string("record field ") + c.named + " holds a value of the wrong kind"))
            << log.text();
        // Exactly one name is expected. A nested member is given by its path, as in inner.level,
        // but when inner itself is 5 the list holds just inner and not the members beneath it.
        EXPECT_EQ(kvSerializer::MisshapenFields(root, record), std::vector<std::string>{c.named});
        EXPECT_FALSE(kvSerializer::IsRecordOf(root, record)) << c.key << " " << c.value;
    }
}

// One known key is enough for a text to be accepted, where {"j":1} above is refused. A null under
// a container key does not cause a refusal either.
TEST(kvSerializable, OlderRecordsLackingLaterKeysStillRead) {
    AllFields record = Sample();
    EXPECT_TRUE(kvSerializer::Unserialize(R"({"i":7,"i_vector":null})", record));
    EXPECT_EQ(record.i.single, 7);
    EXPECT_EQ(record.s.single, Sample().s.single);
}

TEST(kvSerializable, NewerRecordsWithExtraKeysStillRead) {
    AllFields written = Sample();
    Json::Value root;
    // Serializing into a Json::Value directly gives a tree that can be extended before it becomes
    // text.
    written.Serialize(root);
    root["added_later"] = 3;
    AllFields record;
    EXPECT_TRUE(kvSerializer::Unserialize(Json::FastWriter().write(root), record));
    EXPECT_TRUE(record == Sample());
}

// Elements inside containers are converted without a kind test; values that have no conversion
// become the element's zero value instead of throwing.
TEST(kvSerializable, IllTypedContainerElementsNeverThrow) {
    AllFields record;
    kvSerializer::Unserialize(R"({
        "i_vector": ["x", 2.7, true, null, [1], {"a":1}, 5000000000, -3],
        "u_list": [-1, 4.9, "7", 4294967295],
        "b_vector": [0, 2, "true", null, 0.5],
        "s_vector": [1, true, null, ["a"], "ok"],
        "d_vector": ["1.5", 2, false],
        "i_mapint": [5, {"key":"k","value":3}, {"key":2}, {"value":4}],
        "s_mapstring": [{"key":7,"value":8}, "loose", {"key":{"a":1},"value":"v"}],
        "inner": 12,
        "inners": [1, {"level":9}, []]
    })",
                              record);
    // Traced in order: "x" gives 0, 2.7 is cut to 2, true gives 1, null, the array and the object
    // give 0, and 5000000000 is outside the int32_t range and gives 0 instead of wrapping.
    EXPECT_EQ(record.i.vector, (std::vector<int32_t>{0, 2, 1, 0, 0, 0, 0, -3}));
    // Strings are not parsed as numbers, so "7" gives 0, and -1 gives 0 because it does not fit an
    // unsigned element.
    EXPECT_EQ(record.u.list, (std::list<uint32_t>{0, 4, 0, 4294967295u}));
    EXPECT_EQ(record.b.vector, (std::vector<bool>{false, true, false, false, true}));
    EXPECT_EQ(record.s.vector, (std::vector<std::string>{"1", "true", "", "", "ok"}));
    EXPECT_EQ(record.d.vector, (std::vector<double>{0, 2, 0}));
    // Map entries whose object lacks a member read that member as null (0 / "").
    EXPECT_EQ(record.i.mapInt, (std::map<int32_t, int32_t>{{0, 4}, {2, 0}}));
    // Number keys become text, so 7 turns into "7", while a key that is itself an object converts
    // to the empty string.
    EXPECT_EQ(record.s.mapString, (std::map<std::string, std::string>{{"", "v"}, {"7", "8"}}));
    // A non-object slot for a nested record has no members: its scalars stay.
    EXPECT_EQ(record.inner.level, 3);
    // Slots that are no objects still produce an element, so the positions of later records do not
    // shift: the 1 and the [] become default records around the one with level 9.
    ASSERT_EQ(record.inners.size(), 3u);
    EXPECT_EQ(record.inners[0].level, 3);
    EXPECT_EQ(record.inners[1].level, 9);
    EXPECT_EQ(record.inners[1].name, "inner");
}

TEST(kvSerializable, LaterMapEntryWinsForARepeatedKey) {
    AllFields record;
    // Entries are applied in array order and must overwrite. A plain std::map insert would keep
    // "first" instead.
    kvSerializer::Unserialize(R"({"s_mapint":[{"key":1,"value":"first"},{"key":1,"value":"later"}]})",
                              record);
    EXPECT_EQ(record.s.mapInt, (std::map<int32_t, std::string>{{1, "later"}}));
}

// An element is built by its constructor before its members are read, so {} yields level 3 and the
// name "inner".
TEST(kvSerializable, ContainerOfRecordsKeepsConstructorDefaults) {
    AllFields record;
    kvSerializer::Unserialize(R"({"inners":[{"level":1},{},{"name":"n","marks":[7]}]})", record);
    ASSERT_EQ(record.inners.size(), 3u);
    EXPECT_EQ(record.inners[0].level, 1);
    EXPECT_EQ(record.inners[0].name, "inner");
    EXPECT_EQ(record.inners[1].level, 3);
    EXPECT_EQ(record.inners[2].name, "n");
    EXPECT_EQ(record.inners[2].marks, std::vector<int32_t>{7});
}

TEST(kvSerializable, CopiesAreIndependentRecords) {
    std::vector<AllFields> records(1, Sample());
    // The copy is taken before the source changes. If its fields still led to the source, the copy
    // would write 1 and 99 instead of INT32_MAX and 11.
    AllFields copy = records[0];
    records[0].i.single = 1;
    records[0].inner.level = 99;
    // Force the vector to move its elements: fields are offsets, not addresses.
    records.resize(50);
    Json::Value fromCopy = Parse(kvSerializer::Serialize(copy));
    Json::Value fromOriginal = Parse(kvSerializer::Serialize(records[0]));
    EXPECT_EQ(fromCopy["i"].asInt(), INT32_MAX);
    EXPECT_EQ(fromCopy["inner"]["level"].asInt(), 11);
    EXPECT_EQ(fromOriginal["i"].asInt(), 1);
    EXPECT_EQ(fromOriginal["inner"]["level"].asInt(), 99);

    AllFields assigned;
    // Assigning over an existing record is a separate path from copy construction, and it must
    // leave the target's fields leading to its own members.
    assigned = copy;
    AllFields reread;
    kvSerializer::Unserialize(kvSerializer::Serialize(assigned), reread);
    EXPECT_TRUE(reread == copy);
}

TEST(kvSerializable, ExternalRecordsAreWrittenUnderTheirKey) {
    Inner other;
    other.level = 42;
    WithExternal record(&other);
    Json::Value root = Parse(kvSerializer::Serialize(record));
    EXPECT_EQ(root["other"]["level"].asInt(), 42);

    // Reading fills the caller's object in place, which is why the result is checked on other and
    // not through record.
    kvSerializer::Unserialize(R"({"own":2,"other":{"level":8}})", record);
    EXPECT_EQ(record.own, 2);
    EXPECT_EQ(other.level, 8);
}

TEST(kvSerializable, NullExternalRecordIsLoggedAndSkipped) {
    engine::LogCapture log;
    WithExternal record(nullptr);
    EXPECT_TRUE(log.contains("invalid external field"));
    // The null field keeps its place in the list even though it is neither written nor read. The
    // assert guards the index on the next line.
    ASSERT_EQ(record.GetFields().size(), 2u);
    EXPECT_TRUE(record.GetFields()[1].external);
    Json::Value root = Parse(kvSerializer::Serialize(record));
    // isMember looks without changing the tree; the non-const operator[] of jsoncpp would add a
    // null member.
    EXPECT_FALSE(root.isMember("other"));
    kvSerializer::Unserialize(R"({"own":3,"other":{"level":8}})", record);
    EXPECT_EQ(record.own, 3);
}

TEST(kvSerializable, UnsupportedCodesAreLoggedAndSkipped) {
    struct Case {
        int32_t type;
        int32_t container;
        const char* message;
    };
    // In the last case both codes are valid by themselves, but a field handled at this level does
    // not support a vector of records.
    const Case cases[] = {
        {9, 0, "Unsupported type 9"},
        {-1, 0, "Unsupported type -1"},
        {3, 7, "Unsupported container 7"},
        {kvSerializableField::SERIALIZABLE, kvSerializableField::VECTOR, "Unsupported container 1"},
    };
    Scalars record;
    for (const Case& c : cases) {
        kvSerializableField field;
        field.name = "bad";
        field.type = static_cast<kvSerializableField::Type>(c.type);
        field.container = static_cast<kvSerializableField::Container>(c.container);
        engine::LogCapture log;
        Json::Value out(Json::objectValue);
        field.Serialize(&record, out);
        EXPECT_TRUE(log.contains(c.message)) << c.message << ": " << log.text();
        EXPECT_FALSE(out.isMember("bad"));
        // Clearing the log between the write and the read makes each direction report the problem
        // on its own.
        log.clear();
        Json::Value in = Parse(R"({"bad":1})");
        field.Unserialize(&record, in);
        EXPECT_TRUE(log.contains(c.message)) << c.message;
    }
}

TEST(kvSerializable, RecordWithoutFieldsWritesNull) {
    class Empty : public kvSerializable {};
    Empty empty;
    EXPECT_EQ(kvSerializer::Serialize(empty), "null\n");
    // The slot starts with a 5 to show that a record without fields replaces the old content with
    // null.
    Json::Value slot(5);
    empty.Serialize(slot);
    EXPECT_TRUE(slot.isNull());
}
