/*
 * Drives TileArray through insertions, removals, growth and refusal, with shared pointers as
 * entries so that a lost, doubled or misplaced one shows in the result. Two small helpers make
 * entries from numbers and turn an array back into text, which lets a test compare the whole order
 * at once. The last test uses entries whose destructor looks back at the array, which pins the
 * moment at which a removed entry is released.
 */
#include <gtest/gtest.h>

#include <client/map/tilearray.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string contents(const TileArray<std::shared_ptr<int>>& array)
{
    std::string text;
    for(const std::shared_ptr<int>& entry : array)
        text += (text.empty() ? "" : " ") + std::to_string(*entry);
    return text;
}

std::shared_ptr<int> entry(int value)
{
    return std::make_shared<int>(value);
}

TEST(TileArrayTest, InsertionsAndRemovalsKeepTheOrderAcrossGrowth)
{
    TileArray<std::shared_ptr<int>> array;
    EXPECT_EQ(array.capacity(), 0);
    for(int i = 1; i <= 7; ++i)
        array.append(entry(i));
    array.insert(0, entry(0));
    array.insert(4, entry(40));
    // With nine entries in the array, index 99 lies past the end and the entry goes last.
    array.insert(99, entry(99));
    EXPECT_EQ(contents(array), "0 1 2 3 40 4 5 6 7 99");
    EXPECT_GE(array.capacity(), array.size());

    array.erase(0);
    // The first removal moved everything down by one, so index 3 now holds the 40.
    array.erase(3);
    array.erase(array.size() - 1);
    EXPECT_EQ(contents(array), "1 2 3 4 5 6 7");
    EXPECT_EQ(array.find(array[2]), 2);
    // The search compares pointers, not numbers: a fresh entry with the value 3 is not found
    // although a 3 stands at index 2.
    EXPECT_EQ(array.find(entry(3)), -1);

    // An entry of the array itself, inserted in place and while the array grows.
    array.insert(0, array[6]);
    EXPECT_EQ(contents(array), "7 1 2 3 4 5 6 7");
    // Filling up to the capacity makes the next insertion move to new storage while its argument
    // comes from the old one.
    while(array.size() < array.capacity())
        array.append(entry(8));
    array.insert(1, array[0]);
    EXPECT_EQ(contents(array).substr(0, 6), "7 7 1 ");
}

TEST(TileArrayTest, AnEmptiedArrayHoldsNoStorageAndAFullOneRefuses)
{
    TileArray<std::shared_ptr<int>> array;
    array.append(entry(1));
    array.append(entry(2));
    array.erase(1);
    array.erase(0);
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(array.capacity(), 0);

    for(int i = 0; i < TileArray<std::shared_ptr<int>>::kMaxCount; ++i)
        ASSERT_TRUE(array.append(entry(i)));
    EXPECT_TRUE(array.full());
    EXPECT_FALSE(array.insert(0, entry(-1)));
    EXPECT_EQ(*array[0], 0);
    EXPECT_EQ(array.size(), TileArray<std::shared_ptr<int>>::kMaxCount);
}

TEST(TileArrayTest, TheCapacityDoublesFromThreeAndStopsAt255)
{
    using Array = TileArray<std::shared_ptr<int>>;
    Array array;
    std::vector<int> capacities;
    for(int i = 0; i < Array::kMaxCount; ++i) {
        // Inserting at half the count gives each growth entries on both sides of the gap.
        ASSERT_TRUE(array.insert(i / 2, entry(i)));
        if(capacities.empty() || capacities.back() != array.capacity())
            capacities.push_back(array.capacity());
        ASSERT_GE(array.capacity(), array.size());
    }
    EXPECT_EQ(capacities, (std::vector<int>{3, 6, 12, 24, 48, 96, 192, 255}));
    // The last growth kept every entry; emptied from the front, the storage goes back.
    EXPECT_EQ(array.find(array[Array::kMaxCount - 1]), Array::kMaxCount - 1);
    while(!array.empty())
        array.erase(0);
    EXPECT_EQ(array.capacity(), 0);
}

// What a released entry sees of the array as it goes: the entries that stay, in order.
struct Watcher
{
    const TileArray<std::shared_ptr<Watcher>>* array = nullptr;
    std::string* seen = nullptr;
    ~Watcher()
    {
        // Only the array pointer is tested, so both pointers have to be set together.
        if(array)
            *seen += std::to_string(array->size()) + ";";
    }
};

TEST(TileArrayTest, ARemovedEntryGoesOnceTheArrayIsWhole)
{
    TileArray<std::shared_ptr<Watcher>> array;
    // This string is destroyed before the array above it, so no attached watcher may be left in
    // the array when the test ends; the move assignment takes care of the last one.
    std::string seen;
    for(int i = 0; i < 3; ++i) {
        array.append(std::make_shared<Watcher>());
        array[i]->array = &array;
        array[i]->seen = &seen;
    }
    array.erase(1);
    array.erase(0);
    array.erase(0);
    // Each number is the size the destructor saw: already 2 when the first of three entries went.
    EXPECT_EQ(seen, "2;1;0;");

    array.append(std::make_shared<Watcher>());
    array[0]->array = &array;
    array[0]->seen = &seen;
    TileArray<std::shared_ptr<Watcher>> other;
    array = std::move(other);
    EXPECT_EQ(seen, "2;1;0;0;");
}

} // namespace
