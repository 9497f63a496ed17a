// The container survives misuse of its update brackets and the loss of a look-and-feel it or
// its items use.
#include "layout_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace layouttest {
namespace {

class ContainerLifetimeTest : public ::testing::Test {
 protected:
  ContainerLifetimeTest() {
    UseCaptionFont(container.GetDefaultFont());
    root = platform::Create<TkwLayoutGroup>(form);
    container.SetRoot(root);
    label = platform::Create<TkwLayoutLabeledItem>(form);
    label->SetParent(root);
  }
  ~ContainerLifetimeTest() override { platform::Free(form); }

  CountingContainer container;
  platform::TComponent* form = platform::Create<platform::TComponent>(nullptr);
  TkwLayoutGroup* root;
  TkwLayoutLabeledItem* label;
};

// A close without an open bracket is ignored; the next change still calculates once.
TEST_F(ContainerLifetimeTest, SurplusBracketClosesAreIgnored) {
  struct Case {
    const wchar_t* name;
    void (*close)(TkwLayoutContainer&);
  } cases[] = {{L"EndUpdate", [](TkwLayoutContainer& c) { c.EndUpdate(); }},
               {L"CancelUpdate", [](TkwLayoutContainer& c) { c.CancelUpdate(); }}};
  for (const auto& c : cases) {
    container.BeginUpdate();
    container.EndUpdate();
    c.close(container);
    c.close(container);
    EXPECT_FALSE(container.IsUpdateLocked()) << c.name;
    const int before = container.Settled();
    label->SetCaption(platform::String(L"after ") + c.name);
    EXPECT_EQ(container.Settled(), before + 1) << c.name;

    container.BeginUpdate();
    label->SetCaption(L"inside");
    EXPECT_EQ(container.Settled(), before + 1) << c.name;
    container.EndUpdate();
    EXPECT_EQ(container.Settled(), before + 2) << c.name;
  }
}

// The container and the items that used a freed look-and-feel fall back to the default instance
// and calculate again with it.
TEST_F(ContainerLifetimeTest, FreedLookAndFeelFallsBackToTheDefault) {
  auto* defaultInstance = TkwDefaultLayoutLookAndFeels::GetInstance();
  auto ownOfContainer = std::make_unique<TkwLayoutStandardLookAndFeel>();
  auto ownOfItem = std::make_unique<TkwLayoutStandardLookAndFeel>();
  container.SetLayoutLookAndFeel(ownOfContainer.get());
  label->SetLayoutLookAndFeel(ownOfItem.get());
  ASSERT_EQ(label->GetLayoutLookAndFeel(), ownOfItem.get());

  int before = container.Settled();
  ownOfItem.reset();
  EXPECT_EQ(label->LayoutLookAndFeel(), nullptr);
  EXPECT_EQ(label->GetLayoutLookAndFeel(), container.GetLayoutLookAndFeel());
  EXPECT_EQ(container.Settled(), before + 1);

  before = container.Settled();
  ownOfContainer.reset();
  EXPECT_EQ(container.LayoutLookAndFeel(), nullptr);
  EXPECT_EQ(container.GetLayoutLookAndFeel(), defaultInstance);
  EXPECT_EQ(root->GetLayoutLookAndFeel(), defaultInstance);
  EXPECT_EQ(container.Calculations, before + 1);
  ASSERT_NE(label->ViewInfo(), nullptr);
  EXPECT_EQ(&label->ViewInfo()->LayoutLookAndFeel(), defaultInstance);

  // The fallback reaches the container: its changes are heard.
  before = container.Settled();
  defaultInstance->SetGroupColor(platform::clWindow);
  defaultInstance->SetGroupColor(platform::clDefault);
  EXPECT_EQ(container.Calculations, before + 2);
}

// A container made after a larger one was freed takes over its dictionary's slots. The items of
// the new tree find their own view infos, and hidden ones none, also those that now lie where a
// freed item lay.
TEST(ContainerDictionaryTest, ItemsFindTheirOwnViewInfosAfterALargerContainerWasFreed) {
  const auto buildAndCheck = [](int count, bool hideOdd) {
    TkwLayoutContainer container;
    platform::TComponent* form = platform::Create<platform::TComponent>(nullptr);
    auto* root = platform::Create<TkwLayoutGroup>(form);
    container.SetRoot(root);
    std::vector<TkwLayoutLabeledItem*> labels;
    for (int i = 0; i < count; ++i) {
      labels.push_back(platform::Create<TkwLayoutLabeledItem>(form));
      labels.back()->SetVisible(!hideOdd || i % 2 == 0);
      labels.back()->SetParent(root);
    }
    for (int i = 0; i < count; ++i) {
      const TkwCustomLayoutItemViewInfo* viewInfo = labels[i]->ViewInfo();
      if (!hideOdd || i % 2 == 0) {
        ASSERT_NE(viewInfo, nullptr) << count << " " << i;
        EXPECT_EQ(viewInfo->Item(), labels[i]) << count << " " << i;
      } else {
        EXPECT_EQ(viewInfo, nullptr) << count << " " << i;
      }
    }
    platform::Free(form);
  };
  buildAndCheck(600, false);
  buildAndCheck(200, true);
}

}  // namespace
}  // namespace layouttest
