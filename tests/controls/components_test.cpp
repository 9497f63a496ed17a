/*
 * Checks how components own and free one another and what each is told along the way. Every
 * JournalComponent writes its notifications, its destruction and its Loaded call into a shared
 * Journal. Each test then compares the journal's resolved lines with the expected sequence:
 * arrivals at an owner, the order in which owned components are freed, free notifications in both
 * directions, and the csLoading flag lasting until Loaded.
 */
#include "platform/Controls.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::TComponent;
using platform::TOperation;

// What components were told, by name. An owner hears about an arrival before the newcomer's own
// constructor has run, so components are named by address and the names are resolved at the end.
struct Journal {
  // Filled in the constructor body, after the base constructor has already told the owner, so
  // lookups must wait until Lines() runs; at() throws if an event names a component that never
  // registered.
  std::map<const TComponent*, std::string> names;
  // Each event holds text and an optional other component; a null pointer means the text stands
  // alone.
  std::vector<std::pair<std::string, const TComponent*>> events;

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    // For example, {"form +", a} becomes "form +a", while {"free b", nullptr} stays "free b".
    for (const auto& [text, other] : events) lines.push_back(other ? text + names.at(other) : text);
    return lines;
  }
};

class JournalComponent : public TComponent {
 public:
  JournalComponent(TComponent* owner, std::string name, Journal& journal)
      : TComponent(owner), name_(std::move(name)), journal_(journal) {
    journal_.names[this] = name_;
  }
  // Runs before the TComponent destructor, so "free x" is logged before anything the base sends on
  // its way out.
  ~JournalComponent() override { journal_.events.push_back({"free " + name_, nullptr}); }
  void Loaded() override {
    // Keeps the base behaviour, which LoadingLastsUntilLoaded relies on to clear csLoading.
    TComponent::Loaded();
    journal_.events.push_back({"loaded " + name_, nullptr});
  }

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    // opInsert is logged as " +" and every other operation as " -".
    journal_.events.push_back({name_ + (operation == TOperation::opInsert ? " +" : " -"), component});
  }

 private:
  std::string name_;
  Journal& journal_;
};

// form is freed before what it owns, b before a (the reverse of creation), and a1 after a. No
// "form -" lines appear, so owned components leaving during the owner's own destruction are not
// reported to it.
TEST(Components, AnOwnerFreesWhatItOwnsLastFirstAndIsToldAboutArrivals) {
  Journal journal;
  auto* form = platform::Create<JournalComponent>(nullptr, "form", journal);
  auto* a = platform::Create<JournalComponent>(form, "a", journal);
  platform::Create<JournalComponent>(form, "b", journal);
  platform::Create<JournalComponent>(a, "a1", journal);
  // a1 is owned by a, so form counts only a and b, and index 0 is the first one inserted.
  EXPECT_EQ(form->ComponentCount(), 2);
  EXPECT_EQ(form->Components(0), a);
  platform::Free(form);
  EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"form +a", "form +b", "a +a1", "free form", "free b", "free a",
                                               "free a1"}));
}

TEST(Components, AFreedOwnedComponentLeavesItsOwner) {
  Journal journal;
  auto* form = platform::Create<JournalComponent>(nullptr, "form", journal);
  // Freeing an owned component directly logs its own "free a" first and then sends opRemove to the
  // owner.
  platform::Free(platform::Create<JournalComponent>(form, "a", journal));
  EXPECT_EQ(form->ComponentCount(), 0);
  platform::Free(form);
  EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"form +a", "free a", "form -a", "free form"}));
}

TEST(Components, FreeNotificationsGoBothWaysOnceAndDropWithWhicheverGoesFirst) {
  struct Case {
    const char* name;
    bool freeWatcherFirst;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // "free x" comes from the most derived destructor, before the base tells the other side.
      {"watched first", false, {"free watched", "watcher -watched", "free watcher"}},
      {"watcher first", true, {"free watcher", "watched -watcher", "free watched"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Journal journal;
    auto* watched = platform::Create<JournalComponent>(nullptr, "watched", journal);
    auto* watcher = platform::Create<JournalComponent>(nullptr, "watcher", journal);
    watched->FreeNotification(watcher);
    // The second registration adds nothing: each side logs exactly one " -" line.
    watched->FreeNotification(watcher);
    // Drops whatever registration logged, so only the freeing sequence is compared.
    journal.events.clear();
    if (c.freeWatcherFirst) {
      platform::Free(watcher);
      platform::Free(watched);
    } else {
      platform::Free(watched);
      platform::Free(watcher);
    }
    EXPECT_EQ(journal.Lines(), c.expected);
  }
}

TEST(Components, LoadingLastsUntilLoaded) {
  Journal journal;
  auto* component = platform::Create<JournalComponent>(nullptr, "c", journal);
  component->Loading();
  EXPECT_TRUE(component->ComponentState() & platform::csLoading);
  component->Loaded();
  EXPECT_FALSE(component->ComponentState() & platform::csLoading);
  EXPECT_EQ(journal.Lines().back(), "loaded c");
  platform::Free(component);
}

}  // namespace
