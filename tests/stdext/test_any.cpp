/*
 * Checks three containers for values of mixed type: a single value, a vector indexed by key, and a
 * packed list of keyed entries. Reading a value back needs the type it was stored with, and a
 * mismatch throws. The two keyed containers answer a key that was never set with the type's
 * default instead.
 */
#include <gtest/gtest.h>

#include <string>

#include <framework/stdext/any.h>
#include <framework/stdext/any_vector.h>
#include <framework/stdext/packed_attributes.h>

namespace {
// Stands in for the client's position: its default is the invalid position.
struct TestPosition
{
    int x = 65535, y = 65535;
    short z = 255;
    // Needed by the comparisons below, which compare whole positions.
    bool operator==(const TestPosition&) const = default;
};
} // namespace

TEST(Any, CopiesAndReplacesHeldValues)
{
    stdext::any empty;
    EXPECT_TRUE(empty.empty());
    stdext::any value(std::string("text"));
    stdext::any copy(value);
    EXPECT_EQ(stdext::any_cast<std::string>(copy), "text");
    copy = 7;
    EXPECT_EQ(stdext::any_cast<int>(copy), 7);
    EXPECT_EQ(stdext::any_cast<std::string>(value), "text");
    // The type has to match exactly: the held int 7 is not converted to float. An empty value
    // throws as well.
    EXPECT_THROW(stdext::any_cast<float>(copy), stdext::cast_exception);
    EXPECT_THROW(stdext::any_cast<int>(empty), stdext::cast_exception);
}

TEST(AnyVector, GrowsToTheKeyAndKeepsOthersEmpty)
{
    stdext::any_vector attributes;
    // Reading past the end is allowed and does not grow the vector; the size below comes from the
    // set alone.
    EXPECT_EQ(attributes.get<std::string>(5), "");
    EXPECT_EQ(attributes.get<int>(5), 0);
    attributes.set(20, 42);
    // The key is the index, so key 20 needs 21 slots, and the 20 before it stay empty.
    EXPECT_EQ(attributes.size(), 21u);
    for(uint8 key = 0; key < 20; ++key)
        EXPECT_FALSE(attributes.has(key)) << int(key);
    EXPECT_TRUE(attributes.has(20));
    EXPECT_FALSE(attributes.has(200));
    EXPECT_EQ(attributes.get<int>(20), 42);
    // A new value may have another type than the one it replaces.
    attributes.set(20, std::string("replaced"));
    EXPECT_EQ(attributes.get<std::string>(20), "replaced");
}

TEST(PackedAttributes, UnsetKeysGiveTheTypesDefault)
{
    stdext::packed_attributes attributes;
    EXPECT_EQ(attributes.get<std::string>(1), "");
    EXPECT_EQ(attributes.get<uint32>(1), 0u);
    EXPECT_EQ(attributes.get<uint16>(1), 0u);
    EXPECT_EQ(attributes.get<TestPosition>(1), TestPosition());
    // Reading unset keys has added no entries.
    EXPECT_EQ(attributes.size(), 0);
}

TEST(PackedAttributes, KeepsFirstSetOrderAndReplacesInPlace)
{
    stdext::packed_attributes attributes;
    attributes.set<uint32>(3, 100000);
    attributes.set(1, std::string("house"));
    // Key 3 is present already, so its entry is overwritten and takes the new type; the size stays
    // at 2.
    attributes.set<uint16>(3, 7);
    EXPECT_EQ(attributes.size(), 2);
    EXPECT_EQ(attributes.get<uint16>(3), 7u);
    EXPECT_EQ(attributes.get<std::string>(1), "house");

    // A number replaces a text holder (the holder is freed; ASan reports a leak otherwise).
    attributes.set<uint32>(1, 5);
    EXPECT_EQ(attributes.get<uint32>(1), 5u);
    EXPECT_THROW(attributes.get<std::string>(1), stdext::cast_exception);

    attributes.set(9, TestPosition{1, 2, 3});
    stdext::packed_attributes copy(attributes);
    // The original is changed after copying, which would show in the copy if both used the same
    // value.
    attributes.set(9, TestPosition{4, 5, 6});
    EXPECT_EQ(copy.get<TestPosition>(9), (TestPosition{1, 2, 3}));
    EXPECT_EQ(attributes.get<TestPosition>(9), (TestPosition{4, 5, 6}));
    // An odd size shows that no padding is added to an entry; a change to its layout that brings
    // padding in fails here.
    EXPECT_EQ(sizeof(stdext::packed_any), 9u);
}

TEST(PackedAttributes, RefusesA256thKey)
{
    stdext::packed_attributes attributes;
    // Keys 0 to 254 make 255 entries, the most that one byte can count.
    for(int key = 0; key < 255; ++key)
        attributes.set<uint16>(static_cast<uint8>(key), static_cast<uint16>(key));
    EXPECT_THROW(attributes.set<uint16>(255, 1), stdext::exception);
    // The refused set has changed nothing.
    EXPECT_EQ(attributes.size(), 255);
    attributes.set<uint16>(254, 9); // present keys are still replaced
    EXPECT_EQ(attributes.get<uint16>(254), 9u);
    EXPECT_EQ(attributes.get<uint16>(100), 100u);
}
