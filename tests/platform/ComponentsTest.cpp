// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Ownership, destruction order, free notification and the owned-component list.
#include "desk/Classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace desk;

// Destruction log shared by the tests below. Every TTracked appends its name as its destructor
// body runs, and the fixture empties the list before each test, so a test can compare the whole
// list with the order it expects. What a component hears about others goes into its own removed
// list instead.
std::vector<std::string> destroyed;

class TTracked : public TComponent {
public:
    TTracked(TComponent* owner, std::string name) : TComponent(owner) { Name = std::move(name); }
    // The name is logged here rather than later because Name belongs to the base, which is still
    // intact while this body runs.
    ~TTracked() override { destroyed.push_back(Name); }

    // These pointers may refer to components already destroyed, so they are only compared, not
    // dereferenced.
    std::vector<TComponent*> removed;

protected:
    void Notification(TComponent* component, TOperation operation) override {
        if (operation == TOperation::opRemove) removed.push_back(component);
    }
};

class TSpecial : public TTracked {
    using TTracked::TTracked;
};

class Components : public ::testing::Test {
protected:
    // The log outlives a test, so names left by objects of an earlier test would otherwise show up
    // in the next one.
    void SetUp() override { destroyed.clear(); }
};

TEST_F(Components, OwnerListsInCreationOrderAndFreesLastCreatedFirst) {
    {
        // The inner block destroys root before the log is checked; a and b, and through a also a1
        // and a2, go with it without a delete of their own.
        TTracked root(nullptr, "root");
        auto* a = new TTracked(&root, "a");
        new TTracked(a, "a1");
        new TTracked(a, "a2");
        auto* b = new TTracked(&root, "b");
        ASSERT_EQ(root.ComponentCount(), 2);
        EXPECT_EQ(root.Components(0), a);
        EXPECT_EQ(root.Components(1), b);
        EXPECT_EQ(a->Owner(), &root);
    }
    // Each component's own body runs first, then its owned ones go, last first.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"root", "b", "a", "a2", "a1"}));
}

TEST_F(Components, DestroyedComponentLeavesItsOwnersList) {
    TTracked root(nullptr, "root");
    auto* a = new TTracked(&root, "a");
    auto* b = new TTracked(&root, "b");
    delete a;
    ASSERT_EQ(root.ComponentCount(), 1);
    EXPECT_EQ(root.Components(0), b);
    EXPECT_EQ(root.removed, (std::vector<TComponent*>{a}));  // the owner hears it
}

TEST_F(Components, ComponentsIndexIsRangeChecked) {
    TTracked root(nullptr, "root");
    new TTracked(&root, "a");
    EXPECT_THROW(static_cast<void>(root.Components(-1)), ERangeError);
    EXPECT_THROW(static_cast<void>(root.Components(1)), ERangeError);
    EXPECT_NO_THROW(static_cast<void>(root.Components(0)));
}

TEST_F(Components, FindComponentByName) {
    TTracked root(nullptr, "root");
    auto* a = new TTracked(&root, "Button1");
    EXPECT_EQ(root.FindComponent("Button1"), a);
    EXPECT_EQ(root.FindComponent("button1"), a);  // names ignore case
    EXPECT_EQ(root.FindComponent("Button2"), nullptr);
    EXPECT_EQ(root.FindComponent(""), nullptr);
}

TEST_F(Components, FreeNotificationReachesTheOtherSide) {
    auto* watcher = new TTracked(nullptr, "watcher");
    auto* watched = new TTracked(nullptr, "watched");
    watched->FreeNotification(watcher);
    watched->FreeNotification(watcher);  // asking twice changes nothing
    delete watched;
    EXPECT_EQ(watcher->removed, (std::vector<TComponent*>{watched}));
    delete watcher;  // no notification goes to the gone component
}

TEST_F(Components, FreeNotificationIsMutualAndCanBeWithdrawn) {
    TTracked asker(nullptr, "asker");
    auto* other = new TTracked(nullptr, "other");
    asker.FreeNotification(other);
    // The address is kept for the comparison after the delete.
    TComponent* gone = other;
    delete other;  // the asker is told when the other one goes first
    EXPECT_EQ(asker.removed, (std::vector<TComponent*>{gone}));

    auto* withdrawn = new TTracked(nullptr, "withdrawn");
    withdrawn->FreeNotification(&asker);
    withdrawn->RemoveFreeNotification(&asker);
    delete withdrawn;
    // The one entry is from the deletion above; a request still in force would have made it two.
    EXPECT_EQ(asker.removed.size(), 1u);
}

TEST_F(Components, IsMatchesTheClassAndItsBasesOnly) {
    TTracked root(nullptr, "root");
    TSpecial special(nullptr, "s");
    // Base-class references make Is decide by the object's real class rather than by the declared
    // type.
    const TComponent& plain = root;
    const TComponent& derived = special;
    EXPECT_TRUE(derived.Is<TTracked>());
    EXPECT_TRUE(derived.Is<TSpecial>());
    EXPECT_FALSE(plain.Is<TSpecial>());
    EXPECT_TRUE(plain.Is<TComponent>());
}

}  // namespace
