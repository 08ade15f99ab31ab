/*
 * Covers the reference count kept inside an object and the pointer type that raises and lowers it
 * through copies, moves, casts and resets. The fixtures count their destructor runs in ints that
 * belong to the test, so the result can be read after the object is gone. Those ints must outlive
 * the object, which is why each test declares them before its pointers.
 */
#include <gtest/gtest.h>

#include <framework/stdext/shared_object.h>

namespace {

struct Base : stdext::shared_object
{
    explicit Base(int* deletions) : deletions(deletions) {}
    ~Base() override { ++*deletions; }
    int* deletions;
};

// Destroying a Derived runs both destructors, so deletion through a Base pointer must raise both
// counters.
struct Derived : Base
{
    Derived(int* deletions, int* derivedDeletions) : Base(deletions), derivedDeletions(derivedDeletions) {}
    ~Derived() override { ++*derivedDeletions; }
    int* derivedDeletions;
};

// Shares only the root class with Base, which makes it the type that dynamic casts must refuse.
struct Other : stdext::shared_object
{};

} // namespace

TEST(SharedObject, CountsOwnersAndDeletesOnceThroughMostDerivedDestructor)
{
    int deletions = 0, derivedDeletions = 0;
    auto* object = new Derived(&deletions, &derivedDeletions);
    // A new object has no owner until the first pointer takes it.
    EXPECT_EQ(object->useCount(), 0);
    {
        stdext::shared_object_ptr<Base> first(object);
        EXPECT_EQ(object->useCount(), 1);
        {
            stdext::shared_object_ptr<Base> second = first;
            EXPECT_EQ(object->useCount(), 2);
        }
        EXPECT_EQ(object->useCount(), 1);
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(derivedDeletions, 1);
}

TEST(SharedObject, MoveTransfersTheReference)
{
    int deletions = 0;
    stdext::shared_object_ptr<Base> source(new Base(&deletions));
    // Lets the test read the count after source has let go; it stays usable because target holds
    // the object.
    Base* raw = source.get();
    stdext::shared_object_ptr<Base> target(std::move(source));
    EXPECT_EQ(source.get(), nullptr);
    EXPECT_FALSE(source);
    EXPECT_EQ(raw->useCount(), 1);

    stdext::shared_object_ptr<Base> assigned;
    assigned = std::move(target);
    EXPECT_EQ(target.get(), nullptr);
    EXPECT_EQ(raw->useCount(), 1);
    EXPECT_EQ(deletions, 0);
}

TEST(SharedObject, AssigningTheHeldObjectKeepsItAlive)
{
    int deletions = 0;
    stdext::shared_object_ptr<Base> p(new Base(&deletions));
    stdext::shared_object_ptr<Base> same = p;
    auto& self = p;
    p = self;
    EXPECT_EQ(p->useCount(), 2);
    same.reset();
    // p is now the only owner, so dropping the old reference before taking the new one would
    // delete the object in the middle of the assignment.
    p = p.get();
    // Runs from right to left: same takes the object again, making two owners, and then p is
    // assigned what it already holds.
    p = same = p;
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(p->useCount(), 2);
}

TEST(SharedObject, NullPointersDoNothing)
{
    stdext::shared_object_ptr<Base> empty;
    empty.reset();
    empty = nullptr;
    EXPECT_TRUE(empty == nullptr);
    EXPECT_FALSE(empty);
}

TEST(SharedObject, ConversionsKeepTheirOwnReference)
{
    int deletions = 0, derivedDeletions = 0;
    stdext::shared_object_ptr<Base> base(new Derived(&deletions, &derivedDeletions));
    auto derived = stdext::dynamic_pointer_cast<Derived>(base);
    ASSERT_TRUE(derived);
    EXPECT_TRUE(derived == base);
    EXPECT_EQ(base->useCount(), 2);
    auto same = stdext::static_pointer_cast<Derived>(base);
    EXPECT_EQ(base->useCount(), 3);

    stdext::shared_object_ptr<stdext::shared_object> other(new Other);
    auto wrong = stdext::dynamic_pointer_cast<Base>(other);
    EXPECT_FALSE(wrong);
    // The failed cast gives a null pointer and takes no reference.
    EXPECT_EQ(other->useCount(), 1);
}

TEST(SharedObject, ObjectHandsOutPointersToItself)
{
    int deletions = 0, derivedDeletions = 0;
    stdext::shared_object_ptr<Base> owner(new Derived(&deletions, &derivedDeletions));
    auto self = owner->static_self_cast<Base>();
    EXPECT_EQ(self, owner);
    EXPECT_EQ(owner->useCount(), 2);
    // The refused cast must leave the count at the two held by owner and self.
    EXPECT_FALSE(owner->dynamic_self_cast<Other>());
    EXPECT_EQ(owner->useCount(), 2);
}

TEST(SharedObject, CopyOfAnObjectStartsWithoutOwners)
{
    int deletions = 0;
    stdext::shared_object_ptr<Base> original(new Base(&deletions));
    // The count is not copied with the object: the original has one owner, the copy none. The copy
    // lives on the stack, so no owning pointer may take it.
    Base copy(*original);
    EXPECT_EQ(copy.useCount(), 0);
}
