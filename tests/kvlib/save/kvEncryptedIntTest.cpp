/*
 * Checks an integer that is stored as disguised text: its range, its form inside a serialized
 * record, how it reads odd JSON input, and that copies are independent. Most checks go through a
 * small record, so the value travels the same serializer path as any other member.
 */
#include "kvlib/save/kvEncryptedInt.h"
#include "kvlib/save/kvSerializer.h"

#include "tests/kvlib/save/TestRecords.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

class Holder : public kvSerializable {
  public:
    kvEncryptedInt coins;
    Holder() { _AddField("coins", coins); }
};

std::string StoredText(kvEncryptedInt& value) {
    Json::Value out;
    value.Serialize(out);
    return out.asString();
}

} // namespace

TEST(kvEncryptedInt, KeepsItsValueHidden) {
    // Both limits are included because INT_MIN has no positive counterpart in 32 bits, so code
    // that negates the number would overflow there.
    for (int32_t value : {0, 42, -42, 1, INT_MAX, INT_MIN}) {
        kvEncryptedInt encrypted;
        encrypted.Set(value);
        EXPECT_EQ(encrypted.Get(), value);
        EXPECT_NE(StoredText(encrypted), std::to_string(value)) << value;
    }
    EXPECT_EQ(kvEncryptedInt().Get(), 0);
    EXPECT_EQ(kvEncryptedInt(77).Get(), 77);
}

TEST(kvEncryptedInt, RoundTripsInsideARecord) {
    Holder holder;
    holder.coins.Set(1500);
    std::string text = kvSerializer::Serialize(holder);
    EXPECT_EQ(text.find("1500"), std::string::npos) << text;
    Holder loaded;
    kvSerializer::Unserialize(text, loaded);
    EXPECT_EQ(loaded.coins.Get(), 1500);
}

TEST(kvEncryptedInt, ReadingNullKeepsAndEmptyMeansZero) {
    Holder holder;
    holder.coins.Set(9);
    // A missing key and a null both leave the 9 alone, while an empty string or an array sets 0.
    kvSerializer::Unserialize("{}", holder);
    EXPECT_EQ(holder.coins.Get(), 9);
    kvSerializer::Unserialize(R"({"coins":null})", holder);
    EXPECT_EQ(holder.coins.Get(), 9);
    kvSerializer::Unserialize(R"({"coins":""})", holder);
    EXPECT_EQ(holder.coins.Get(), 0);
    // Set again, since the previous step left 0 and the array case would otherwise pass without
    // doing anything.
    holder.coins.Set(9);
    kvSerializer::Unserialize(R"({"coins":[1,2]})", holder);
    EXPECT_EQ(holder.coins.Get(), 0);
}

// Stored texts come from save files: a tampered one must read as some number, never overflow.
TEST(kvEncryptedInt, TamperedTextsParseWithinRange) {
    // The first two lie outside even the 64-bit range; the others have no digits or have junk
    // after them.
    const char* texts[] = {"99999999999999999999", "-99999999999999999999", "abc", "  12junk", "-", "+"};
    for (const char* text : texts) {
        Holder holder;
        Json::Value in(Json::objectValue);
        in["coins"] = text;
        holder.Unserialize(in);
        int32_t value = holder.coins.Get();
        // Re-storing what was read gives the same value back.
        holder.coins.Set(value);
        EXPECT_EQ(holder.coins.Get(), value) << text;
    }
}

TEST(kvEncryptedInt, CopiesOwnTheirText) {
    std::vector<kvEncryptedInt> values;
    kvEncryptedInt first(5);
    values.push_back(first);
    values.push_back(first);
    values[0].Set(6);
    EXPECT_EQ(first.Get(), 5);
    EXPECT_EQ(values[1].Get(), 5);
    EXPECT_EQ(values[0].Get(), 6);

    kvEncryptedInt assigned;
    assigned = values[0];
    // This destroys the element that was copied from, so the 6 read next must come from storage
    // that assigned owns.
    values.clear();
    EXPECT_EQ(assigned.Get(), 6);

    AllFields record;
    record.secret.Set(31);
    AllFields copy = record;
    record.secret.Set(32);
    EXPECT_EQ(copy.secret.Get(), 31);
}

TEST(kvEncryptedInt, ClearedValueReadsAsZero) {
    kvEncryptedInt value(12);
    value._Clear();
    EXPECT_EQ(value.Get(), 0);
    value.Set(13);
    EXPECT_EQ(value.Get(), 13);
}
